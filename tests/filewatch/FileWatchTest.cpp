// The file watch on its own: what it reports, re-arming after another program replaces a
// file, removed files, busy folders and a system out of watches.
#include "Services/FileWatch.h"
#include "Eventually.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

class FileWatchTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QObject::connect(&watch, &FileWatch::fileChanged, &watch,
                         [this](const QString& p) { reported << p; });
        QObject::connect(&watch, &FileWatch::watchFailed, &watch,
                         [this](const QString& p, const QString& why) { failed << p + ": " + why; });
    }
    void TearDown() override { FileWatch::setAddWatchFunctionForTesting({}); }

    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(kelvotest::writeFile(path(name), bytes));
    }
    void append(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void renameOver(const QString& name, const QByteArray& bytes) {
        write(name + ".new", bytes);
        ASSERT_EQ(::rename(QFile::encodeName(path(name + ".new")).constData(),
                           QFile::encodeName(path(name)).constData()),
                  0);
    }
    void hardLink(const QString& from, const QString& to) {
        QFile::remove(path(to));
        ASSERT_EQ(::link(QFile::encodeName(path(from)).constData(), QFile::encodeName(path(to)).constData()),
                  0);
    }
    // A watched probe file written after the change under test: once its report came, the
    // change before it has been handled (events come in order), whatever it reported.
    void settleWithProbe() {
        write("probe.txt", QByteArray::number(++probes));
        ASSERT_EVENTUALLY(reported.contains(path("probe.txt")));
    }

    QTemporaryDir dir{kelvotest::testHome() + "/filewatch-XXXXXX"};
    FileWatch watch;
    QStringList reported;
    QStringList failed;
    int probes = 0;
};

TEST_F(FileWatchTest, aFileReplacedByAnotherProgramIsWatchedAgainOnItsNewFile) {
    // other/ holds second names of the watched file: writes through them reach only the
    // watch on the file itself, not the one on its folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath("other"));
    write("a.txt", "one");
    write("probe.txt", "0");
    watch.setFiles({path("a.txt"), path("probe.txt")});

    for (int round = 0; round < 2; ++round) {
        renameOver("a.txt", "replaced " + QByteArray::number(round));
        ASSERT_EVENTUALLY(reported.contains(path("a.txt")));
        reported.clear();
        // The new file, written through another name of it.
        hardLink("a.txt", "other/second-name");
        QFile second(path("other/second-name"));
        ASSERT_TRUE(second.open(QIODevice::Append));
        second.write("more");
        second.close();
        ASSERT_EVENTUALLY(reported.contains(path("a.txt")));
        reported.clear();
    }
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(FileWatchTest, aDeletedFileIsReportedAndSoIsItsReturn) {
    write("a.txt", "one");
    watch.setFiles({path("a.txt")});
    ASSERT_TRUE(QFile::remove(path("a.txt")));
    ASSERT_EVENTUALLY(reported == QStringList{path("a.txt")});
    reported.clear();
    write("a.txt", "back");
    ASSERT_EVENTUALLY(reported == QStringList{path("a.txt")});
    reported.clear();
    // Watched again on the new file: written in place, it is reported.
    append("a.txt", " again");
    ASSERT_EVENTUALLY(reported == QStringList{path("a.txt")});
}

TEST_F(FileWatchTest, aBusyFolderReportsOnlyTheFilesThatChanged) {
    write("a.txt", "a");
    write("b.txt", "b");
    write("probe.txt", "0");
    watch.setFiles({path("a.txt"), path("b.txt"), path("probe.txt")});
    // A sibling nobody watches, written again and again, and a.txt once among it.
    for (int i = 0; i < 20; ++i) {
        write("busy.log", QByteArray::number(i));
        if (i == 10)
            write("a.txt", "a changed");
    }
    settleWithProbe();
    EXPECT_TRUE(reported.contains(path("a.txt")));
    EXPECT_FALSE(reported.contains(path("b.txt"))) << reported.join(", ").toStdString();
}

TEST_F(FileWatchTest, aFileWrittenWithoutPauseIsReportedWhileItIsStillBeingWritten) {
    write("log.txt", "");
    watch.setFiles({path("log.txt")});
    // A write every 30 ms, well inside the settling time: only the longest wait reports it.
    int writes = 0;
    for (; writes < 100 && reported.isEmpty(); ++writes) {
        append("log.txt", "line\n");
        QTest::qWait(30);
    }
    EXPECT_FALSE(reported.isEmpty()) << "no report during " << writes << " writes";
    EXPECT_LT(writes, 100);
    EXPECT_EQ(reported.value(0), path("log.txt"));
}

TEST_F(FileWatchTest, aWatchTheSystemCannotAddIsSaidOnceAndArmedWhenItCan) {
    // The system's limit, reachable: while `full`, a watch on b.txt fails as inotify fails
    // once its limit is reached.
    bool full = true;
    FileWatch::setAddWatchFunctionForTesting([&](int fd, const QByteArray& p, std::uint32_t mask) {
        if (full && p.endsWith("/b.txt")) {
            errno = ENOSPC;
            return -1;
        }
        return ::inotify_add_watch(fd, p.constData(), mask);
    });
    write("a.txt", "a");
    write("b.txt", "b");
    watch.setFiles({path("a.txt")});
    EXPECT_TRUE(failed.isEmpty());
    watch.setFiles({path("a.txt"), path("b.txt")});
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith(path("b.txt") + ": ")) << failed[0].toStdString();
    EXPECT_TRUE(failed[0].contains("limit")) << failed[0].toStdString();

    // Armed again (a change of a.txt re-arms all), still failing: not said twice.
    write("a.txt", "a2");
    ASSERT_EVENTUALLY(reported.contains(path("a.txt")));
    EXPECT_EQ(failed.size(), 1);

    // With room again, b.txt is armed at the next arming and reported from then on.
    full = false;
    write("a.txt", "a3");
    reported.clear();
    ASSERT_EVENTUALLY(reported.contains(path("a.txt")));
    reported.clear();
    write("b.txt", "b2");
    ASSERT_EVENTUALLY(reported.contains(path("b.txt")));
    EXPECT_EQ(failed.size(), 1);
}

TEST_F(FileWatchTest, filesLetGoAreNoLongerReported) {
    write("a.txt", "a");
    write("probe.txt", "0");
    watch.setFiles({path("a.txt"), path("probe.txt")});
    watch.setFiles({path("probe.txt")});
    write("a.txt", "changed");
    settleWithProbe();
    EXPECT_FALSE(reported.contains(path("a.txt")));
}

} // namespace
