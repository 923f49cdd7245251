// The status bar's branch comes from HEAD alone, read only as a small regular file.
#include "Features/SourceControl/GitHead.h"
#include "Eventually.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "Views/StatusBar/BranchWatcher.h"
#include "Views/StatusBar/StatusBarView.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fresh temporary directory under the test home. The XXXXXX suffix makes the name unique, and
// QTemporaryDir removes the directory when the Folder goes out of scope.
struct Folder {
    QTemporaryDir dir{kelvotest::testHome() + "/head-XXXXXX"};
    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const {
        kelvotest::writeFile(path(name), bytes);
    }
};

} // namespace

TEST(GitHead, branchFromHead) {
    // 40 hex characters is SHA-1 length; hash64 adds 24 more to reach SHA-256's 64. Both detached
    // cases expect the first seven characters.
    const QByteArray hash40 = "0123456789abcdef0123456789abcdef01234567";
    const QByteArray hash64 = hash40 + "89abcdef0123456789abcdef";
    struct Case {
        const char* name;
        std::function<void(const Folder&)> make;
        std::optional<QString> branch;
    };
    // Each case builds its folder and names the expected branch; nullopt means no branch is shown.
    const Case cases[] = {
        {"branchWithLineFeed", [](const Folder& f) { f.write(".git/HEAD", "ref: refs/heads/feature/x\n"); },
         QStringLiteral("feature/x")},
        {"markupAndAmpersandStayLiteral",
         [](const Folder& f) { f.write(".git/HEAD", "ref: refs/heads/<b>&amp;\n"); },
         QStringLiteral("<b>&amp;")},
        {"rightToLeftName",
         [](const Folder& f) { f.write(".git/HEAD", "ref: refs/heads/\xd7\xa2\xd7\x91\n"); },
         QString::fromUtf8("\xd7\xa2\xd7\x91")},
        {"detachedSha1", [&](const Folder& f) { f.write(".git/HEAD", hash40 + "\n"); },
         QStringLiteral("0123456")},
        {"detachedSha256", [&](const Folder& f) { f.write(".git/HEAD", hash64 + "\n"); },
         QStringLiteral("0123456")},
        {"noGitFolder", [](const Folder&) {}, std::nullopt},
        {"noNameAfterPrefix", [](const Folder& f) { f.write(".git/HEAD", "ref: refs/heads/\n"); },
         std::nullopt},
        {"notABranchRef", [](const Folder& f) { f.write(".git/HEAD", "ref: refs/remotes/origin/x\n"); },
         std::nullopt},
        {"emptyHead", [](const Folder& f) { f.write(".git/HEAD", ""); }, std::nullopt},
        {"binaryHead",
         [](const Folder& f) { f.write(".git/HEAD", QByteArray("ref: refs/heads/\xff\x00x", 19)); },
         std::nullopt},
        {"gitdirFileIsFollowed",
         [](const Folder& f) {
             // .git here is a file rather than a folder, and its gitdir line points at real, where
             // HEAD is read.
             f.write("real/HEAD", "ref: refs/heads/worktree-branch\n");
             f.write(".git", "gitdir: real\n");
         },
         QStringLiteral("worktree-branch")},
        {"hugeHead",
         [](const Folder& f) {
             // HEAD starts with a valid ref and is then grown by truncate to 1 << 30 bytes (1
             // GiB). The file is sparse, so little disk is used, yet its size alone must lead to
             // nullopt.
             f.write(".git/HEAD", "ref: refs/heads/main\n");
             // A sparse gigabyte: its size alone refuses it.
             ASSERT_EQ(::truncate(QFile::encodeName(f.path(".git/HEAD")).constData(), 1LL << 30), 0);
         },
         std::nullopt},
        {"fifoNeverBlocks",
         [](const Folder& f) {
             QDir().mkpath(f.path(".git"));
             // A named pipe in HEAD's place. Opening it for reading would wait for a writer, so
             // the case also checks that the read returns instead of hanging.
             ASSERT_EQ(::mkfifo(QFile::encodeName(f.path(".git/HEAD")).constData(), 0600), 0);
         },
         std::nullopt},
        {"symlinkLoop",
         [](const Folder& f) {
             QDir().mkpath(f.path(".git"));
             const QByteArray head = QFile::encodeName(f.path(".git/HEAD"));
             // HEAD is a symlink to itself, so following it can only fail with a loop.
             ASSERT_EQ(::symlink(head.constData(), head.constData()), 0);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        c.make(folder);
        // GitHead::branch and the status bar's gitBranch, which takes a URL, must agree on every
        // case.
        EXPECT_EQ(GitHead::branch(folder.dir.path()), c.branch);
        EXPECT_EQ(StatusBarView::gitBranch(QUrl::fromLocalFile(folder.dir.path())), c.branch);
    }
}

TEST(GitHead, watcherSeesACheckoutWithoutPolling) {
    Folder folder;
    folder.write(".git/HEAD", "ref: refs/heads/main\n");
    BranchWatcher watcher;
    watcher.setFolder(folder.dir.path());
    EXPECT_EQ(watcher.branch(), QStringLiteral("main"));

    // git replaces HEAD by renaming a lock file over it.
    folder.write(".git/HEAD.lock", "ref: refs/heads/topic\n");
    // The rename puts a new file in HEAD's place, so anything still watching the old file would
    // miss this change.
    ASSERT_EQ(::rename(QFile::encodeName(folder.path(".git/HEAD.lock")).constData(),
                       QFile::encodeName(folder.path(".git/HEAD")).constData()),
              0);
    ASSERT_EVENTUALLY_EQ(watcher.branch(), std::optional<QString>(QStringLiteral("topic")));

    // A second change is seen too (the renamed file is a new one to watch).
    folder.write(".git/HEAD", "ref: refs/heads/third\n");
    ASSERT_EVENTUALLY_EQ(watcher.branch(), std::optional<QString>(QStringLiteral("third")));

    // Clearing the folder clears the branch at once, with nothing to wait for.
    watcher.setFolder(std::nullopt);
    EXPECT_EQ(watcher.branch(), std::nullopt);
}
