#pragma once

// A fresh application state with its own preferences file and scripted pickers and
// questions, for tests of the windows and menus.
#include "App/AppState.h"
#include "App/FilePanels.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace kelvotest {

class ScriptedPanels : public FilePanels {
public:
    QList<QUrl> toOpen;
    std::optional<QUrl> saveLocation;
    QList<UnsavedChangesAnswer> answers; // taken in order; Cancel once they run out
    QStringList asked;                   // names of the documents asked about

    QList<QUrl> chooseFilesAndFolders() override { return toOpen; }
    std::optional<QUrl> chooseSaveLocation() override { return saveLocation; }
    UnsavedChangesAnswer askToSaveChanges(const QString& documentName) override {
        asked.append(documentName);
        return answers.isEmpty() ? UnsavedChangesAnswer::cancel : answers.takeFirst();
    }
};

struct TestState {
    QTemporaryDir dir{testHome() + QStringLiteral("/state-XXXXXX")};
    UserDefaults defaults{dir.path() + QStringLiteral("/preferences.ini")};
    ScriptedPanels panels;
    AppState state{defaults, &panels};

    // Writes a file in this state's folder and returns its URL.
    QUrl file(const QString& name, const QByteArray& bytes = "text\n") const {
        const QString path = dir.path() + QLatin1Char('/') + name;
        writeFile(path, bytes);
        return QUrl::fromLocalFile(path);
    }
    // A new untitled document holding `text`, made current.
    DocumentPtr untitled(const QString& text) {
        state.createNewTab();
        state.currentDocument()->setContent(text);
        return state.currentDocument();
    }
};

// Lets widgets retired with deleteLater go.
inline void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace kelvotest
