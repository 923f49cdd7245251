// Files open in tabs that change, vanish or grow on disk, and files too large to open.
#include "AppStateFixture.h"
#include "Eventually.h"
#include "Features/SourceControl/GitService.h"
#include "GitWaiting.h"
#include "Services/TextFiles.h"
#include "Services/UserNotices.h"
#include "TestRepo.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

namespace {

// Another program's ways of writing a file: over it, or a new file renamed over it.
void writeInPlace(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void replaceByRename(const QString& path, const QByteArray& bytes) {
    const QString temporary = path + ".new";
    ASSERT_TRUE(kelvotest::writeFile(temporary, bytes));
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
}

TEST_F(AppStateTest, anUnmodifiedTabTakesTheTextAnotherProgramWrote) {
    state->openFile(makeFile("a.txt", "one\n"));
    const DocumentPtr doc = state->currentDocument();
    // Each way twice: the watch is armed again on whatever file the name has after a change.
    const struct {
        void (*write)(const QString&, const QByteArray&);
        QByteArray bytes;
    } writes[] = {{writeInPlace, "two\r\n"},
                  {replaceByRename, "three\n"},
                  {replaceByRename, "four\n"},
                  {writeInPlace, "five\n"}};
    for (const auto& w : writes) {
        w.write(path("a.txt"), w.bytes);
        ASSERT_EVENTUALLY_EQ(doc->content(), QString::fromUtf8(w.bytes));
        EXPECT_FALSE(doc->isModified());
        EXPECT_FALSE(doc->changedOnDisk());
    }
    EXPECT_EQ(state->recentFiles(), QList<QUrl>{url("a.txt")});
    // Saved now, the text is written without a question.
    doc->setContent("six\n");
    state->saveCurrentDocument();
    EXPECT_TRUE(panels.askedToOverwrite.isEmpty());
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), "six\n");
}

TEST_F(AppStateTest, aModifiedTabKeepsItsTextAndSaveAsksBeforeOverwriting) {
    state->openFile(makeFile("a.txt", "one\n"));
    const DocumentPtr doc = state->currentDocument();
    doc->setContent("mine\n");
    replaceByRename(path("a.txt"), "theirs\n");
    ASSERT_EVENTUALLY(doc->changedOnDisk());
    EXPECT_EQ(doc->content(), "mine\n");
    EXPECT_TRUE(doc->isModified());

    // Cancel: their text stays on disk, mine in the tab, still modified and marked.
    state->saveCurrentDocument();
    EXPECT_EQ(panels.askedToOverwrite, QStringList{"a.txt"});
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), "theirs\n");
    EXPECT_TRUE(doc->isModified());
    EXPECT_TRUE(doc->changedOnDisk());
    // Save All asks the same.
    state->saveAllDocuments();
    EXPECT_EQ(panels.askedToOverwrite.size(), 2);
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), "theirs\n");

    // Save: mine replaces theirs, and the mark goes.
    panels.overwriteAnswers = {true};
    state->saveCurrentDocument();
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), "mine\n");
    EXPECT_FALSE(doc->isModified());
    EXPECT_FALSE(doc->changedOnDisk());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(AppStateTest, aChangeNotYetNotifiedIsStillCaughtWhenSaving) {
    state->openFile(makeFile("a.txt", "one\n"));
    const DocumentPtr doc = state->currentDocument();
    doc->setContent("mine\n");
    // No event loop turn between the outside write and the save.
    writeInPlace(path("a.txt"), "two\n");
    state->saveCurrentDocument();
    EXPECT_EQ(panels.askedToOverwrite, QStringList{"a.txt"});
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), "two\n");

    // A file only touched (same bytes, new times) is no change to ask about.
    writeInPlace(path("a.txt"), "one\n");
    state->saveCurrentDocument();
    EXPECT_EQ(panels.askedToOverwrite.size(), 1);
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), "mine\n");
}

TEST_F(AppStateTest, aDeletedFileKeepsItsTabAndTextAndSavingWritesItAgain) {
    state->openFile(makeFile("a.txt", "one\n"));
    const DocumentPtr doc = state->currentDocument();
    ASSERT_TRUE(QFile::remove(path("a.txt")));
    ASSERT_EVENTUALLY(doc->deletedOnDisk());
    EXPECT_EQ(state->documents().size(), 1);
    EXPECT_EQ(doc->content(), "one\n");
    EXPECT_FALSE(doc->isModified());

    state->saveCurrentDocument();
    EXPECT_TRUE(panels.askedToOverwrite.isEmpty());
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), "one\n");
    EXPECT_FALSE(doc->deletedOnDisk());
    // Made again by another program, the file is watched and read as before.
    ASSERT_TRUE(QFile::remove(path("a.txt")));
    ASSERT_EVENTUALLY(doc->deletedOnDisk());
    ASSERT_TRUE(kelvotest::writeFile(path("a.txt"), "back\n"));
    ASSERT_EVENTUALLY_EQ(doc->content(), "back\n");
    EXPECT_FALSE(doc->deletedOnDisk());
}

TEST_F(AppStateTest, theGitPanelsDiscardReloadsTheOpenTab) {
    kelvotest::Repo repo("discard");
    repo.write("s.txt", "committed\n");
    repo.commitAll("first");
    repo.write("s.txt", "edited\n");
    ASSERT_TRUE(gitwait::steps(state->git()).open(repo.path()));
    state->openFile(QUrl::fromLocalFile(repo.path() + "/s.txt"));
    const DocumentPtr doc = state->currentDocument();
    ASSERT_EQ(doc->content(), "edited\n");
    gitwait::steps(state->git()).discardChanges({"s.txt"});
    ASSERT_EQ(repo.read("s.txt"), "committed\n");
    ASSERT_EVENTUALLY_EQ(doc->content(), "committed\n");
    EXPECT_FALSE(doc->isModified());
    // Typing and saving now builds on the discarded state; nothing of the edit comes back.
    doc->setContent("committed\nmore\n");
    state->saveCurrentDocument();
    EXPECT_EQ(repo.read("s.txt"), "committed\nmore\n");
    EXPECT_TRUE(panels.askedToOverwrite.isEmpty());
}

TEST_F(AppStateTest, ourOwnSavesAreNotTakenForOutsideChanges) {
    state->openFile(makeFile("a.txt", "one\n"));
    const DocumentPtr doc = state->currentDocument();
    QSignalSpy marked(doc.get(), &Document::diskStatusChanged);
    for (const char* text : {"two\n", "three\n", "four\n"}) {
        doc->setContent(text);
        state->saveCurrentDocument();
        // The watch tells of our own write; a second document on the same folder proves
        // that its news has been handled.
        ASSERT_TRUE(kelvotest::writeFile(path("probe.txt"), text));
    }
    state->openFile(url("probe.txt"));
    writeInPlace(path("probe.txt"), "probe changed\n");
    ASSERT_EVENTUALLY_EQ(state->currentDocument()->content(), "probe changed\n");
    EXPECT_EQ(marked.count(), 0);
    EXPECT_EQ(doc->content(), "four\n");
    EXPECT_FALSE(doc->isModified());
    EXPECT_TRUE(panels.askedToOverwrite.isEmpty());
}

TEST_F(AppStateTest, aFileTooLargeIsRefusedBeforeItIsReadAndNothingElseChanges) {
    QList<UserNotice> notices;
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, state.get(),
                     [&](const UserNotice& n) { notices << n; });
    state->openFile(makeFile("small.txt", "keep me"));
    state->currentDocument()->setContent("unsaved edit");
    // Sparse files: as long as asked without taking the disk space. Both sizes are named
    // so that they differ as figures too (in bytes where rounding would make them one).
    const struct {
        qint64 size;
        const char* shown;
        const char* limitShown;
    } cases[] = {{qint64(2) * 1024 * 1024 * 1024, "is 2.0 GB,", "the 64.0 MB the editor"},
                 {TextFiles::maximumSize + 1, "is 67,108,865 bytes,", "the 67,108,864 bytes the editor"},
                 {TextFiles::maximumSize + 100 * 1024, "is 64.1 MB,", "the 64.0 MB the editor"}};
    for (const auto& c : cases) {
        QFile big(path("big.txt"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(c.size));
        big.close();
        notices.clear();
        state->openFile(url("big.txt"));
        EXPECT_EQ(state->documents().size(), 1);
        EXPECT_EQ(state->currentDocument()->content(), "unsaved edit");
        EXPECT_EQ(state->recentFiles(), QList<QUrl>{url("small.txt")});
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].title, QString::fromUtf8("The file couldn’t be opened."));
        EXPECT_TRUE(notices[0].message.contains(QString::fromUtf8(c.shown)))
            << notices[0].message.toStdString();
        EXPECT_TRUE(notices[0].message.contains(QString::fromUtf8(c.limitShown)))
            << notices[0].message.toStdString();
        EXPECT_TRUE(notices[0].message.contains("big.txt"));
    }
}

TEST_F(AppStateTest, anOpenFileThatGrowsTooLargeKeepsTheTextAndSaveAsks) {
    state->openFile(makeFile("a.txt", "one\n"));
    const DocumentPtr doc = state->currentDocument();
    {
        QFile grown(path("a.txt"));
        ASSERT_TRUE(grown.open(QIODevice::ReadWrite));
        ASSERT_TRUE(grown.resize(TextFiles::maximumSize + 1));
    }
    ASSERT_EVENTUALLY(doc->changedOnDisk());
    EXPECT_EQ(doc->content(), "one\n");
    // The file is large now: the look before writing it is taken beside the window.
    state->saveCurrentDocument();
    ASSERT_EVENTUALLY(!state->isSaving(doc));
    EXPECT_EQ(panels.askedToOverwrite, QStringList{"a.txt"});
    EXPECT_EQ(QFileInfo(path("a.txt")).size(), TextFiles::maximumSize + 1);
}

TEST_F(AppStateTest, saveFailuresNameTheFileThatCouldNotBeWritten) {
    QList<UserNotice> notices;
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, state.get(),
                     [&](const UserNotice& n) { notices << n; });
    const QString missingFolder = path("no-such-folder");
    // Save As of an opened file, Save of an untitled one: both name the chosen target.
    state->openFile(makeFile("locked.py", "x = 1\n"));
    state->currentDocument()->setContent("x = 2\n");
    panels.saveAnswers = {QUrl::fromLocalFile(missingFolder + "/target.py")};
    state->saveCurrentDocumentAs();
    state->createNewTab();
    state->currentDocument()->setContent("new");
    panels.saveAnswers = {QUrl::fromLocalFile(missingFolder + "/fresh.txt")};
    state->saveCurrentDocument();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0].title, QString::fromUtf8("“target.py” couldn’t be saved."));
    EXPECT_EQ(notices[1].title, QString::fromUtf8("“fresh.txt” couldn’t be saved."));
    EXPECT_EQ(notices[0].message, "No such file or directory");
    EXPECT_EQ(state->documents()[0]->fileURL(), url("locked.py"));
    EXPECT_TRUE(state->documents()[0]->isModified());
}

} // namespace
