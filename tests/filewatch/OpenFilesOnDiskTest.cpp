// The disk watching of open documents without the application state around it.
#include "Features/OpenFiles/OpenFilesOnDisk.h"
#include "Eventually.h"
#include "Services/FileWatch.h"
#include "Services/TextFiles.h"
#include "Services/UserNotices.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Each test gets its own temporary directory and a fresh OpenFilesOnDisk, and documents reach the
// watcher only through setDocuments.
class OpenFilesOnDiskTest : public testing::Test {
protected:
    // If the directory could not be made, every path below would be wrong, so the test stops here.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // A document as opening its file makes it.
    DocumentPtr open(const QString& name, const QByteArray& bytes) {
        // EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
        // returning void. Reading back through DocumentFiles::read gives the document the stamp
        // and digest of that read, and setDiskState stores them as the baseline a later check
        // compares the file on disk against.
        EXPECT_TRUE(kelvotest::writeFile(path(name), bytes));
        QString error;
        const auto loaded = DocumentFiles::read(QUrl::fromLocalFile(path(name)), &error);
        EXPECT_TRUE(loaded) << error.toStdString();
        auto document = std::make_shared<Document>(loaded->text, QUrl::fromLocalFile(path(name)));
        document->setDiskState(loaded->stamp, loaded->digest);
        return document;
    }

    // Declared before files, so files is destroyed first and the directory is removed only after
    // it.
    QTemporaryDir dir{kelvotest::testHome() + "/openfiles-XXXXXX"};
    OpenFilesOnDisk files;
};

// Four documents, one for each kind of disk change: rewritten while unedited, rewritten under
// local edits, deleted, and replaced by a link whose target does not exist.
TEST_F(OpenFilesOnDiskTest, eachKindOfChangeGivesItsMarkAndSaveCheck) {
    using Kind = OpenFilesOnDisk::SaveCheck::Kind;
    const DocumentPtr clean = open("clean.txt", "one\n");
    const DocumentPtr edited = open("edited.txt", "one\n");
    // The local edit is what keeps the disk change from being taken in silently.
    edited->setContent("mine\n");
    const DocumentPtr gone = open("gone.txt", "one\n");
    const DocumentPtr linked = open("linked.txt", "one\n");
    files.setDocuments({clean, edited, gone, linked});

    ASSERT_TRUE(kelvotest::writeFile(path("clean.txt"), "two\n"));
    ASSERT_TRUE(kelvotest::writeFile(path("edited.txt"), "theirs\n"));
    ASSERT_TRUE(QFile::remove(path("gone.txt")));
    ASSERT_TRUE(QFile::remove(path("linked.txt")));
    // The link points to a relative path that does not exist, so the name no longer leads to a
    // file.
    ASSERT_TRUE(QFile::link("elsewhere/x", path("linked.txt")));
    // Looked at now, as a save or a close does (no notification needed).
    for (const DocumentPtr& d : {clean, edited, gone, linked})
        files.check(d);

    // Unedited: the new text is loaded and nothing is left to warn about.
    EXPECT_EQ(clean->content(), "two\n");
    EXPECT_FALSE(clean->isModified());
    EXPECT_EQ(files.beforeSaving(clean).kind, Kind::clear);
    EXPECT_TRUE(OpenFilesOnDisk::diskNote(*clean).isEmpty());

    // Edited: the user's text is kept and the disk change is only marked.
    EXPECT_EQ(edited->content(), "mine\n");
    EXPECT_TRUE(edited->changedOnDisk());
    EXPECT_EQ(files.beforeSaving(edited).kind, Kind::changed);

    EXPECT_TRUE(gone->deletedOnDisk());
    EXPECT_TRUE(files.fileIsGone(gone));
    EXPECT_EQ(files.beforeSaving(gone).kind, Kind::clear); // saving writes it again

    // A link is told apart from a deletion, though fileIsGone is true for both, and the save check
    // carries the link's target so it can be shown.
    EXPECT_EQ(linked->linkedOnDisk(), "elsewhere/x");
    EXPECT_FALSE(linked->deletedOnDisk());
    EXPECT_TRUE(files.fileIsGone(linked));
    const OpenFilesOnDisk::SaveCheck check = files.beforeSaving(linked);
    EXPECT_EQ(check.kind, Kind::linked);
    EXPECT_EQ(check.linkTarget, "elsewhere/x");
}

TEST_F(OpenFilesOnDiskTest, aFileThatCannotBeWatchedIsSaidToTheUser) {
    QList<UserNotice> notices;
    // files is the connection's context object, so the connection ends when files is destroyed.
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, &files,
                     [&](const UserNotice& n) { notices << n; });
    // Every watch added while this function is in place fails with ENOSPC, the error a full watch
    // limit gives.
    FileWatch::setAddWatchFunctionForTesting([](int, const QByteArray&, std::uint32_t) {
        errno = ENOSPC;
        return -1;
    });
    files.setDocuments({open("a.txt", "a")});
    // Put back at once, so later calls and other tests add real watches. The notice must already
    // have been posted during setDocuments for the assertions below to see it.
    FileWatch::setAddWatchFunctionForTesting({});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].title, QString::fromUtf8("Changes on disk to “a.txt” can’t be followed."));
    EXPECT_TRUE(notices[0].message.contains("limit")) << notices[0].message.toStdString();
}

// About 2 MB: a file a check reads beside the window.
QByteArray largeText(const QByteArray& line) {
    // 60000 lines of about 41 bytes each: 28 for the fixed words, then the given word, up to five
    // digits and the newline.
    QByteArray text;
    for (int i = 0; i < 60000; ++i)
        text += "a line of a large log file, " + line + QByteArray::number(i) + "\n";
    return text;
}

// The observer records the thread of each read under the test directory. Three files change and
// each is checked, and the closed one is dropped from the documents before its read can come back.
TEST_F(OpenFilesOnDiskTest, aLargeFileThatChangedIsReadOffTheWindowsThreadAndOnlyForOpenTabs) {
    const QByteArray before = largeText("before ");
    const DocumentPtr clean = open("clean.log", before);
    const DocumentPtr edited = open("edited.log", before);
    edited->setContent("mine\n");
    const DocumentPtr closed = open("closed.log", before);
    files.setDocuments({clean, edited, closed});
    QList<QThread*> readers;
    std::mutex readersLock;
    // The observer is given native paths, so the directory is encoded the same way and only reads
    // of these files are kept.
    const QByteArray watched = QFile::encodeName(dir.path());
    TextFiles::setReadObserverForTesting([&](const QByteArray& nativePath) {
        if (nativePath.startsWith(watched)) {
            // Reads run on pool threads, possibly several at once, so appends to readers are
            // serialised.
            std::lock_guard lock(readersLock);
            readers << QThread::currentThread();
        }
    });
    const QByteArray after = before + "a line appended\n";
    for (const char* name : {"clean.log", "edited.log", "closed.log"})
        ASSERT_TRUE(kelvotest::writeFile(path(name), after));
    for (const DocumentPtr& d : {clean, edited, closed})
        files.check(d);
    // The check came back before reading: the texts are as they were.
    EXPECT_EQ(clean->content().toUtf8(), before);
    EXPECT_FALSE(edited->changedOnDisk());
    // Its tab closed while the file is read: what was read is dropped.
    files.setDocuments({clean, edited});
    ASSERT_EVENTUALLY_EQ(clean->content().toUtf8(), after);
    ASSERT_EVENTUALLY(edited->changedOnDisk());
    // Waiting for the pool means no reader is still running when the observer is cleared and
    // readers is read below, and processEvents lets anything posted back to this thread arrive
    // first.
    DocumentFiles::pool().waitForDone();
    QCoreApplication::processEvents();
    TextFiles::setReadObserverForTesting({});
    EXPECT_FALSE(clean->isModified());
    EXPECT_EQ(edited->content(), "mine\n");
    EXPECT_EQ(closed->content().toUtf8(), before);
    EXPECT_FALSE(closed->changedOnDisk());
    // There is at least one read per check, and the writes may also be notified by the watcher and
    // read again.
    ASSERT_GE(readers.size(), 3); // and again for each change notified since
    for (QThread* reader : std::as_const(readers))
        EXPECT_NE(reader, QThread::currentThread());
}

// Two writes and two checks, where the second check comes while the first read may still be
// running.
TEST_F(OpenFilesOnDiskTest, aChangeWhileALargeFileIsReadIsLookedAtWhenTheReadEnds) {
    const QByteArray first = largeText("first ");
    const DocumentPtr document = open("growing.log", first);
    files.setDocuments({document});
    ASSERT_TRUE(kelvotest::writeFile(path("growing.log"), first + "one\n"));
    files.check(document);
    // Written again before the first read is in: that one is read too, after it.
    ASSERT_TRUE(kelvotest::writeFile(path("growing.log"), first + "one\ntwo\n"));
    files.check(document);
    // Had the second check been lost while the first read ran, the content would stop at the
    // version ending in "one\n".
    ASSERT_EVENTUALLY_EQ(document->content().toUtf8(), first + "one\ntwo\n");
    // The document was never edited, so the change is taken in rather than marked.
    EXPECT_FALSE(document->changedOnDisk());
}

} // namespace
