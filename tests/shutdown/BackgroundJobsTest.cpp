// Background work ends with its owner and with the application: the processes it started
// (git and what git started, the terminal's commands, the runner's program) are gone, and
// nothing reaches the main thread afterwards.
#include "Features/FileTree/FolderLister.h"
#include "Features/ProjectSearch/ProjectSearch.h"
#include "Features/Runner/CodeRunner.h"
#include "Features/SourceControl/GitService.h"
#include "Features/Terminal/TerminalSession.h"
#include "GitWaiting.h"
#include "Services/BackgroundWork.h"
#include "TestEnvironment.h"
#include "TestRepo.h"
#include "Views/SourceControl/DiffLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

struct Process {
    int pid = 0;
    int session = 0;
    char state = '?';
};

// A process as /proc shows it; none once it is gone.
std::optional<Process> processInfo(int pid) {
    const QByteArray stat = kelvotest::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // "pid (comm) state ppid pgrp session ...": the name may hold spaces and parentheses.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 4)
        return std::nullopt;
    return Process{pid, fields.at(3).toInt(), fields.at(0).isEmpty() ? '?' : fields.at(0).at(0)};
}

bool gone(int pid) {
    const std::optional<Process> p = processInfo(pid);
    return !p || p->state == 'Z'; // a zombie has ended; only its parent's wait is missing
}

// Every live process of the session that holds a process whose command line contains
// `needle` (arguments joined with spaces): the child the editor started leads that session.
QList<int> sessionHolding(const QByteArray& needle) {
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::optional<int> session;
    for (const QString& name : pids) {
        bool number = false;
        const int pid = name.toInt(&number);
        if (!number || gone(pid))
            continue;
        QByteArray cmdline = kelvotest::readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
        cmdline.replace('\0', ' ');
        if (cmdline.contains(needle)) {
            if (const auto p = processInfo(pid))
                session = p->session;
            break;
        }
    }
    QList<int> members;
    if (!session)
        return members;
    for (const QString& name : pids) {
        bool number = false;
        const int pid = name.toInt(&number);
        const std::optional<Process> p = number ? processInfo(pid) : std::nullopt;
        if (p && p->session == *session && p->state != 'Z')
            members << pid;
    }
    return members;
}

QList<int> waitForSession(const QByteArray& needle) {
    QList<int> members;
    [[maybe_unused]] const bool found = QTest::qWaitFor(
        [&] {
            members = sessionHolding(needle);
            return !members.isEmpty();
        },
        30000);
    return members;
}

bool allGone(const QList<int>& pids) {
    return std::all_of(pids.begin(), pids.end(), gone);
}

// A repository whose working-tree diff of "a.txt" never ends: the clean filter git runs on
// the changed file sleeps. The service is opened before the filter is set, so its own
// status reading does not wait on it.
struct StalledDiff {
    kelvotest::Repo repo{"stalled-diff"};
    WaitingGit git;

    explicit StalledDiff(const QByteArray& marker) {
        repo.write("a.txt", "one\n");
        repo.commitAll("first");
        EXPECT_TRUE(git.open(repo.path()));
        repo.git({"config", "filter.stall.clean", "sleep " + QString::fromLatin1(marker) + "; cat"});
        repo.write(".gitattributes", "a.txt filter=stall\n");
        repo.write("a.txt", "two\n");
    }
};

TEST(BackgroundJobs, aDiffLoaderThatGoesEndsGitAndWhatGitStarted) {
    StalledDiff stalled("4711");
    auto loader = std::make_unique<DiffLoader>(stalled.git);
    bool delivered = false;
    loader->loadFileDiff("a.txt", false, [&](const QByteArray&) { delivered = true; });
    const QList<int> group = waitForSession("sleep 4711");
    ASSERT_GE(group.size(), 2) << "git and its filter"; // git leads; the filter's shell and sleep
    loader.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return allGone(group); }, 20000)) << "still running";
    // Nothing arrives for the loader that went.
    QTest::qWait(100);
    EXPECT_FALSE(delivered);
}

TEST(BackgroundJobs, aTerminalCommandAndARunningProgramEndWithTheirOwners) {
    auto session = std::make_unique<TerminalSession>();
    session->executeCommand("sleep 4712");
    ASSERT_TRUE(session->isRunning());
    const QList<int> terminal = waitForSession("sleep 4712");
    ASSERT_FALSE(terminal.isEmpty());

    QTemporaryDir folder;
    const QString script = folder.path() + "/long.sh";
    ASSERT_TRUE(kelvotest::writeFile(script, "sleep 4713 & sleep 4714\n"));
    auto runner = std::make_unique<CodeRunner>();
    runner->run(QUrl::fromLocalFile(script), [](bool) {});
    const QList<int> program = waitForSession("sleep 4714");
    ASSERT_GE(program.size(), 3) << "the shell and both sleeps";

    session.reset();
    runner.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return allGone(terminal) && allGone(program); }, 20000));
}

// The application's end, in a process of its own (the end cannot be undone): git is busy
// when it comes, and the folder listings and the project search hold their results back
// until it has begun (the listings wait at a gate that opens with the end; the search hands
// hits to the main thread only on later turns of its event loop). Afterwards git and what it
// started are gone, nothing that finished after the end began reaches the main thread, and
// the process exits cleanly: a worker touching what is gone would be reported by the
// sanitizers or crash it.
TEST(BackgroundJobs, theApplicationsEndStopsEveryWorkerAndTheirProcesses) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A diff whose git never ends.
            StalledDiff stalled("4715");
            DiffLoader loader(stalled.git);
            int delivered = 0;
            loader.loadFileDiff("a.txt", false, [&](const QByteArray&) { ++delivered; });

            // A fetch from a server that takes the connection and never answers.
            QTcpServer silent;
            if (!silent.listen(QHostAddress::LocalHost))
                std::exit(10);
            kelvotest::Repo fetching("hung-fetch");
            fetching.write("f.txt", "x\n");
            fetching.commitAll("first");
            fetching.git({"remote", "add", "hungorigin4716",
                          QStringLiteral("git://127.0.0.1:%1/nothing").arg(silent.serverPort())});
            WaitingGit remote;
            remote.open(fetching.path());
            remote.fetch(QStringLiteral("hungorigin4716"), false, [&](const GitOpResult&) { ++delivered; });

            // A big folder listing and a big search.
            const QString big = kelvotest::newFolder("big");
            for (int i = 0; i < 3000; ++i)
                kelvotest::writeFile(big + QStringLiteral("/f%1.txt").arg(i), "needle\nneedle\n");
            const QList<int> diffGit = waitForSession("sleep 4715");
            const QList<int> fetchGit = waitForSession("hungorigin4716");
            if (diffGit.isEmpty() || fetchGit.isEmpty())
                std::exit(11);
            // The listings are read, then wait at the gate until the end has begun: however
            // fast they are, they finish after it.
            QObject receiver;
            std::atomic<int> listed = 0;
            const auto gate = [&listed](FolderListing&) {
                while (!BackgroundWork::ending())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++listed;
            };
            for (int i = 0; i < 4; ++i)
                FolderLister::list(QFile::encodeName(big), &receiver, gate,
                                   [&](FolderListing&) { ++delivered; });
            // No turn of the event loop between the start and the end: no hit can be handed
            // over before it.
            auto search = std::make_unique<ProjectSearch>();
            int searchDeliveries = 0;
            QObject::connect(search.get(), &ProjectSearch::resultsFound, [&] { ++searchDeliveries; });
            QObject::connect(search.get(), &ProjectSearch::finished, [&] { ++searchDeliveries; });
            search->start(big, "needle");

            if (!BackgroundWork::end(std::chrono::milliseconds(10000)))
                std::exit(12);
            // Git got SIGTERM at once; whatever lingered was killed before the workers ended.
            if (!allGone(diffGit) || !allGone(fetchGit))
                std::exit(13);
            if (listed != 4)
                std::exit(15); // the listings did reach the gate and finish
            // What the workers handed over is dropped, not delivered: turns of the event
            // loop, its timers included, bring nothing.
            QTest::qWait(300);
            if (delivered != 0)
                std::exit(14);
            if (searchDeliveries != 0)
                std::exit(16);
            search.reset(); // its threads are its own: they end with it
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// A worker stuck beyond the bound (a read that never returns) does not keep the process from
// ending: the application's last step ends it with its status once the bound has passed,
// where taking the application down would wait for the worker for ever.
TEST(BackgroundJobs, aStuckWorkerDoesNotKeepTheProcessFromEnding) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Should the process not end at the bound, it fails here rather than hang.
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(60));
                std::_Exit(99);
            }).detach();
            std::promise<void> never;
            std::shared_future<void> stuck = never.get_future().share();
            BackgroundWork::newPool(1).start([stuck] { stuck.wait(); });
            QThreadPool::globalInstance()->start([stuck] { stuck.wait(); });
            bool told = false;
            const int status =
                BackgroundWork::finish(7, std::chrono::milliseconds(200), [&] { told = true; });
            // Not reached when the process ended at the bound; else the application goes on to
            // be taken down, which waits for the workers.
            std::exit(status == 7 && told ? 8 : 9);
        },
        testing::ExitedWithCode(7), "");
}

} // namespace
