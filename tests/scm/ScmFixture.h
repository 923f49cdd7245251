#pragma once

// Throw-away repositories run with the real git, and a source-control panel on a fresh
// application state with scripted questions and clipboard.
#include "App/AppState.h"
#include "Features/SourceControl/GitService.h"
#include "GitWaiting.h"
#include "QtPrinters.h"
#include "Style/SystemColors.h"
#include "TestEnvironment.h"
#include "TestRepo.h"
#include "Views/SourceControl/ChangesTab.h"
#include "Views/SourceControl/CommitMessageEdit.h"
#include "Views/SourceControl/ElidedLabel.h"
#include "Views/SourceControl/ErrorLine.h"
#include "Views/SourceControl/FileStatusListModel.h"
#include "Views/SourceControl/FileStatusRow.h"
#include "Views/SourceControl/HistoryTab.h"
#include "Views/SourceControl/SourceControlDialogs.h"
#include "Views/SourceControl/SourceControlView.h"
#include "views/TestState.h"

#include <QCheckBox>
#include <QDialog>
#include <QListView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace scm {

using kelvotest::newFolder;
using kelvotest::Repo;

struct FakeDialogs : SourceControlDialogs {
    QList<Confirmation> asked;
    QList<bool> answers; // taken in order; "Cancel" once they run out
    QStringList copied;
    // Runs while a question is open, before it is answered (the user doing something else).
    std::function<void()> whileAsked;
    // The button questions with buttons of their own are answered with.
    QString buttonAnswer = QStringLiteral("Cancel");
    QStringList askedTitles;
    int closedQuestions = 0;

    bool confirm(const Confirmation& confirmation, QWidget*) override {
        asked.append(confirmation);
        if (whileAsked)
            whileAsked();
        return !answers.isEmpty() && answers.takeFirst();
    }
    int ask(const ConfirmationRequest& request, QWidget*) override {
        askedTitles.append(request.title);
        if (whileAsked)
            whileAsked();
        for (int i = 0; i < request.buttons.size(); ++i) {
            if (request.buttons[i].text == buttonAnswer)
                return i;
        }
        return -1;
    }
    void closeQuestions() override { ++closedQuestions; }
    void copyToClipboard(const QString& text) override { copied.append(text); }
    // The trash of the test's own home, unless a failure is scripted.
    std::optional<QString> trashFailure;
    QStringList trashed;
    bool moveToTrash(const QString& path, QString* error) override {
        if (trashFailure) {
            *error = *trashFailure;
            return false;
        }
        trashed.append(path);
        return SourceControlDialogs::moveToTrash(path, error);
    }
};

// The git service of the panel made last: processEvents() waits for its work too.
inline GitService*& panelGit() {
    static GitService* git = nullptr;
    return git;
}

// Until the panel's git work has ended and what it did is published.
inline void settlePanelGit() {
    if (GitService* git = panelGit())
        gitwait::settle(*git);
}

// A panel on its own application state, shown in a window of its own.
struct Panel {
    kelvotest::TestState t;
    FakeDialogs dialogs;
    std::unique_ptr<SourceControlView> view;

    explicit Panel(const std::optional<QString>& project = std::nullopt, bool show = true) {
        if (project)
            t.state.setCurrentProject(QUrl::fromLocalFile(*project));
        view = std::make_unique<SourceControlView>(t.state, nullptr, &dialogs);
        view->resize(360, 640);
        panelGit() = &t.state.git();
        if (show)
            view->show();
        gitwait::settle(git());
    }
    ~Panel() {
        panelGit() = nullptr;
        view.reset();
        kelvotest::flushDeletes();
    }
    GitService& git() { return t.state.git(); }
    ChangesTab* changes() const { return qobject_cast<ChangesTab*>(view->tabContent()); }
    HistoryTab* history() const { return qobject_cast<HistoryTab*>(view->tabContent()); }
};

// The model row of `path` in the Staged or the Changes list; -1 when it is not listed there.
inline int rowOf(const ChangesTab& tab, const QString& path, bool staged) {
    const FileStatusListModel& model = *tab.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.kind(row) == FileStatusListModel::Kind::file && model.isStagedRow(row) == staged &&
            model.entry(row).path == path)
            return row;
    }
    return -1;
}

// Clicks a row of the file list: on one of its buttons, or (no action) on the row itself.
inline void clickRow(ChangesTab& tab, const QString& path, bool staged,
                     std::optional<FileStatusRow::Action> action = std::nullopt) {
    const int row = rowOf(tab, path, staged);
    ASSERT_GE(row, 0) << path.toStdString();
    QListView& list = *tab.fileList();
    const QModelIndex index = tab.model()->index(row);
    list.scrollTo(index);
    const QRect rect = list.visualRect(index);
    QPoint at = rect.center();
    if (action) {
        at = {};
        for (const FileStatusRow::Button& button : FileStatusRow::buttons(rect, staged)) {
            if (button.action == *action)
                at = button.rect.center();
        }
        ASSERT_FALSE(at.isNull());
    }
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    settlePanelGit();
}

// Lets queued work run, the panel's git work included, until it has all ended.
inline void processEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (GitService* git = panelGit())
        gitwait::settle(*git);
}

} // namespace scm
