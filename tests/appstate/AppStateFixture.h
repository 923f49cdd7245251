#pragma once

#include "App/AppState.h"
#include "App/FilePanels.h"
#include "QtPrinters.h"
#include "Services/Console.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

// Scripted pickers: each call takes the next answer and records that it was asked.
class FakeFilePanels : public FilePanels {
public:
    QList<QList<QUrl>> openAnswers;
    QList<std::optional<QUrl>> saveAnswers;
    QList<UnsavedChangesAnswer> saveChangesAnswers;
    QList<bool> overwriteAnswers; // "Save" (true) or "Cancel" for a file changed on disk

    int openPanelsShown = 0;
    int savePanelsShown = 0;
    QStringList askedAbout;
    QStringList askedToOverwrite;
    QStringList overwriteCauses; // what each overwrite question named as the changer ("" = another program)
    QList<bool> linkAnswers;     // "Save" (true) or "Cancel" for a path that became a link
    QStringList askedAboutLinks; // "name -> target"
    QStringList askedAboutGone;  // Save / Don't Save / Cancel for a file gone from disk
    QStringList goneSituations;

    QList<QUrl> chooseFilesAndFolders() override {
        ++openPanelsShown;
        return openAnswers.isEmpty() ? QList<QUrl>{} : openAnswers.takeFirst();
    }
    std::optional<QUrl> chooseSaveLocation() override {
        ++savePanelsShown;
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }
    UnsavedChangesAnswer askToSaveChanges(const QString& documentName) override {
        askedAbout << documentName;
        return saveChangesAnswers.isEmpty() ? UnsavedChangesAnswer::cancel : saveChangesAnswers.takeFirst();
    }
    bool askToOverwriteChangedFile(const QString& documentName, const QString& changedBy) override {
        askedToOverwrite << documentName;
        overwriteCauses << changedBy;
        return !overwriteAnswers.isEmpty() && overwriteAnswers.takeFirst();
    }
    bool askToWriteThroughLink(const QString& documentName, const QString& linkTarget) override {
        askedAboutLinks << documentName + " -> " + linkTarget;
        return !linkAnswers.isEmpty() && linkAnswers.takeFirst();
    }
    UnsavedChangesAnswer askToSaveGoneFile(const QString& documentName, const QString& situation) override {
        askedAboutGone << documentName;
        goneSituations << situation;
        return saveChangesAnswers.isEmpty() ? UnsavedChangesAnswer::cancel : saveChangesAnswers.takeFirst();
    }
};

// A fresh state with its own preferences file, a folder for files, and the
// standard-output and system-log lines it wrote.
class AppStateTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath("defaults.ini"));
        Console::setSink([this](const QString& line) { printed << line; });
        SystemLog::setSink([this](const QString& line) { logged << line; });
        state = std::make_unique<AppState>(*defaults, &panels);
    }

    void TearDown() override {
        state.reset();
        Console::setSink({});
        SystemLog::setSink({});
    }

    // A new state reading the same preferences file, as at the next start.
    void restart() {
        state.reset();
        defaults->sync();
        defaults = std::make_unique<UserDefaults>(dir.filePath("defaults.ini"));
        state = std::make_unique<AppState>(*defaults, &panels);
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    QUrl makeFile(const QString& name, const QByteArray& bytes) {
        EXPECT_TRUE(kelvotest::writeFile(path(name), bytes));
        return url(name);
    }

    static QByteArray fixture(const QString& name) {
        return kelvotest::readFile(QStringLiteral(KELVO_TEST_DATA_DIR "/appstate/") + name);
    }

    QTemporaryDir dir{kelvotest::testHome() + "/appstate-XXXXXX"};
    std::unique_ptr<UserDefaults> defaults;
    FakeFilePanels panels;
    std::unique_ptr<AppState> state;
    QStringList printed;
    QStringList logged;
};
