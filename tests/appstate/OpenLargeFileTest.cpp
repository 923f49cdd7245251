// A file large enough to be read on a worker: the window goes on meanwhile, the tabs come in
// the order the files were asked for, and a file asked for twice is opened once.
#include "AppStateFixture.h"
#include "Eventually.h"
#include "Features/OpenFiles/OpenFilesOnDisk.h"
#include "Services/UserNotices.h"

#include <QThread>
#include <QThreadPool>

namespace {

// About 2 MB of lines: read on a worker.
QByteArray largeText(const QByteArray& line) {
    QByteArray text;
    for (int i = 0; i < 60000; ++i)
        text += line + QByteArray::number(i) + "\n";
    return text;
}

QStringList tabNames(const AppState& state) {
    QStringList names;
    for (const DocumentPtr& document : state.documents())
        names << document->fileURL().fileName();
    return names;
}

} // namespace

TEST_F(AppStateTest, aLargeFileIsReadOffTheWindowsThreadAndTheTabsKeepTheOrderAsked) {
    const QByteArray big = largeText("print('a line of the large file') # ");
    const QUrl first = makeFile("first.txt", "first\n");
    const QUrl large = makeFile("large.py", big);
    const QUrl after = makeFile("after.txt", "after\n");
    state->openFile(first);
    // Asked for, the large file is not in yet: the call came back before reading it.
    state->openFile(large);
    EXPECT_EQ(tabNames(*state), QStringList{"first.txt"});
    // Asked again while it is read, and a small file after it: both wait their turn.
    state->openFile(large);
    state->openFile(after);
    EXPECT_EQ(tabNames(*state), QStringList{"first.txt"});
    ASSERT_EVENTUALLY_EQ(tabNames(*state), QStringList({"first.txt", "large.py", "after.txt"}));
    EXPECT_EQ(state->currentDocument()->fileURL(), after);
    const DocumentPtr opened = state->documents()[1];
    EXPECT_EQ(opened->content().toUtf8(), big);
    EXPECT_FALSE(opened->isModified());
    EXPECT_EQ(opened->thread(), QThread::currentThread());
    EXPECT_EQ(state->recentFiles(), QList<QUrl>({after, large, first}));
    // Asked once more, it is only shown.
    state->openFile(large);
    EXPECT_EQ(state->documents().size(), 3);
    EXPECT_EQ(state->currentDocument()->fileURL(), large);
}

TEST_F(AppStateTest, aLargeFileThatCannotBeDecodedIsSaidAndTheFilesAfterItStillOpen) {
    QList<UserNotice> notices;
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, state.get(),
                     [&](const UserNotice& n) { notices << n; });
    QByteArray bad = largeText("latin-1 caf\xE9 ");
    const QUrl large = makeFile("latin1.txt", bad);
    const QUrl after = makeFile("after.txt", "after\n");
    state->openFile(large);
    state->openFile(after);
    ASSERT_EVENTUALLY_EQ(tabNames(*state), QStringList{"after.txt"});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].title, QString::fromUtf8("The file couldn’t be opened."));
    EXPECT_TRUE(notices[0].message.contains("latin1.txt")) << notices[0].message.toStdString();
    EXPECT_TRUE(notices[0].message.contains("not valid UTF-8")) << notices[0].message.toStdString();
    EXPECT_EQ(state->recentFiles(), QList<QUrl>{after});
}

TEST_F(AppStateTest, aLargeFileStillBeingReadWhenTheStateGoesOpensNothing) {
    state->openFile(makeFile("large.txt", largeText("text ")));
    state.reset();
    // The worker's answer finds no state: nothing runs, nothing crashes (sanitizers watch).
    DocumentFiles::pool().waitForDone();
    QCoreApplication::processEvents();
    restart();
    EXPECT_TRUE(state->documents().isEmpty());
}
