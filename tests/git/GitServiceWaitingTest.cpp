// git that waits for something that never comes (a FIFO it reads, a hook that hangs) never
// holds the main thread, and the service ends it, with everything it started, when it goes.
#include "GitFixture.h"
#include "Views/SourceControl/CredentialStatusRow.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using gitfixture::Repo;

struct ProcessEntry {
    qint64 pid = 0;
    qint64 parent = 0;
    qint64 group = 0;
    char state = '?';
    QByteArray name;
};

// Every process of the system, read from /proc.
QList<ProcessEntry> processes() {
    QList<ProcessEntry> all;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid pgrp ...: the name can hold spaces and parentheses.
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 3)
            continue;
        all.append({line.left(open).trimmed().toLongLong(), fields[1].toLongLong(), fields[2].toLongLong(),
                    fields[0].isEmpty() ? '?' : fields[0][0], line.mid(open + 1, close - open - 1)});
    }
    return all;
}

// The process group of the git this test process started, or 0 while there is none.
qint64 runningGitGroup() {
    for (const ProcessEntry& p : processes()) {
        if (p.parent == ::getpid() && p.name == "git" && p.state != 'Z')
            return p.group;
    }
    return 0;
}

// The processes of `group` that still live (a zombie has ended).
QList<ProcessEntry> livingMembers(qint64 group) {
    QList<ProcessEntry> living;
    for (const ProcessEntry& p : processes()) {
        if (p.group == group && p.state != 'Z')
            living.append(p);
    }
    return living;
}

// Counts turns of the main thread's event loop while git runs.
struct Ticks {
    QTimer timer;
    int count = 0;
    Ticks() {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start(5);
    }
};

struct Waiting {
    const char* name;
    // Makes `repo` one whose git waits for good when its state is read.
    void (*arm)(const Repo& repo);
};

void fifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

// Writes `content` into a FIFO for every git that opens it (git reads its configuration more
// than once), once released and until it goes. Should the main thread itself wait for that git
// (the fault under test), nobody can release it: the writer then starts after a bound of its
// own, so the test fails instead of hanging. Gone unreleased, it writes nothing.
class FifoWriter {
public:
    FifoWriter(const QString& path, QByteArray content)
        : m_path(QFile::encodeName(path)), m_content(std::move(content)), m_thread([this] { work(); }) {}
    ~FifoWriter() {
        {
            std::lock_guard lock(m_mutex);
            m_gone = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    void work() {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::seconds(15), [this] { return m_released || m_gone; });
        while (!m_gone) {
            lock.unlock();
            // Opening without a reader fails at once instead of waiting for one.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t written = ::write(fd, m_content.constData(), m_content.size());
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lock.lock();
        }
    }

    QByteArray m_path;
    QByteArray m_content;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    bool m_gone = false;
    std::thread m_thread;
};

} // namespace

TEST(GitServiceWaiting, aGitThatWaitsKeepsTheMainThreadTurningAndEndsWithTheService) {
    // (A FIFO the repository's own configuration names is never opened at all: the trust
    // check finds it first.)
    const QList<Waiting> cases = {
        {"a .gitignore that is a FIFO", [](const Repo& repo) { fifo(repo.path() + "/.gitignore"); }},
    };
    for (const Waiting& c : cases) {
        SCOPED_TRACE(c.name);
        Repo repo("waiting");
        repo.write("a.txt", "a\n");
        repo.commitAll("first");
        c.arm(repo);

        auto git = std::make_unique<GitService>();
        bool answered = false;
        git->open(repo.path(), [&](bool) { answered = true; });
        // git is running and waiting, and the main thread goes on turning meanwhile.
        qint64 group = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (group = runningGitGroup()) > 0; }, 30000));
        Ticks ticks;
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count >= 40; }, 30000));
        EXPECT_FALSE(answered);
        EXPECT_GT(runningGitGroup(), 0);
        // It lasts: the panel's busy state with Stop is due.
        EXPECT_TRUE(QTest::qWaitFor([&] { return git->isWorking(); }, 30000));

        // The service goes: the git it waited for goes with it, group and all.
        git.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return livingMembers(group).isEmpty(); }, 10000));
        EXPECT_FALSE(answered);
    }
}

TEST(GitServiceWaiting, stopEndsTheWaitingGitAndTheQueueGoesOn) {
    // Waiting while its status is read.
    for (const char* waitingFile : {".gitignore"}) {
        SCOPED_TRACE(waitingFile);
        Repo repo("stopped");
        repo.write("a.txt", "a\n");
        repo.commitAll("first");
        fifo(repo.path() + "/" + waitingFile);
        if (QString(waitingFile).startsWith(".git/"))
            repo.git({"config", "include.path", "waiting.cfg"});

        WaitingGit git;
        std::optional<bool> opened;
        git.GitService::open(repo.path(), [&](bool ok) { opened = ok; });
        // Once it lasts, the git that runs is one that waits for the FIFO.
        ASSERT_TRUE(QTest::qWaitFor([&] { return git.isWorking(); }, 30000));
        qint64 group = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (group = runningGitGroup()) > 0; }, 30000));
        git.stopBackgroundWork();
        ASSERT_TRUE(gitwait::until([&] { return opened.has_value(); }));
        EXPECT_EQ(opened, false);
        gitwait::settle(git);
        // Nothing runs on after the stop: no git of the service is left.
        EXPECT_TRUE(livingMembers(group).isEmpty());
        EXPECT_EQ(runningGitGroup(), 0);
        EXPECT_FALSE(git.isWorking());
        // A stop is no failure: nothing is published for it.
        EXPECT_EQ(git.lastError(), std::nullopt);

        // Work asked for after the stop runs as ever.
        QFile::remove(repo.path() + "/" + waitingFile);
        EXPECT_TRUE(git.open(repo.path()));
        EXPECT_EQ(git.branch(), "main");
    }
}

// A hook that ignores SIGTERM, and the program it started: when the service goes, git gets
// SIGTERM and ends, and after the grace the whole group is killed, so nothing of it is left.
TEST(GitServiceWaiting, endingGitLeavesNoProcessOfItsGroupEvenWhenItsChildrenIgnoreTerm) {
    Repo repo("hanging-hook");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    const QString hook = repo.path() + "/.git/hooks/pre-commit";
    QDir().mkpath(repo.path() + "/.git/hooks");
    repo.write(".git/hooks/pre-commit", "#!/bin/sh\ntrap '' TERM\nsleep 60\n");
    QFile::setPermissions(hook, QFile::permissions(hook) | QFileDevice::ExeOwner);

    auto git = std::make_unique<WaitingGit>();
    ASSERT_TRUE(git->open(repo.path()));
    git->setTrusted(true); // a throw-away repository of the test's own: its hook may run
    repo.write("a.txt", "changed\n");
    git->stage({"a.txt"});
    bool committed = false;
    git->GitService::commit("waits for its hook", [&](bool) { committed = true; });

    // The hook's sleep runs in git's group.
    qint64 group = 0;
    const auto sleeping = [&] {
        group = runningGitGroup();
        if (group <= 0)
            return false;
        for (const ProcessEntry& p : livingMembers(group)) {
            if (p.name == "sleep")
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(sleeping, 30000));

    git.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return livingMembers(group).isEmpty(); }, 10000));
    for (const ProcessEntry& p : livingMembers(group)) {
        ADD_FAILURE() << "left running: " << p.pid << " " << p.name.toStdString();
        ::kill(static_cast<pid_t>(p.pid), SIGKILL);
    }
    EXPECT_FALSE(committed);
}

// The clone dialog's credential row reads git's credential.helper setting. With the user's
// global configuration a FIFO, that git waits until something writes it: the window turns
// meanwhile, the row says it is still looking, and the answer is shown once git has it.
TEST(GitServiceWaiting, theCredentialRowsGitWaitsOffTheMainThreadAndEndsWithTheRow) {
    const QString global = gitfixture::newFolder("credential-fifo") + "/gitconfig";
    fifo(global);
    qputenv("GIT_CONFIG_GLOBAL", QFile::encodeName(global));
    const auto restore = qScopeGuard([] { qunsetenv("GIT_CONFIG_GLOBAL"); });
    CredentialStatusRow::setPlaces({}); // this user's own places, git's setting included

    {
        FifoWriter writer(global, "[credential]\n\thelper = store\n");
        Ticks ticks;
        auto row = std::make_unique<CredentialStatusRow>();
        row->show();
        EXPECT_TRUE(row->isLooking());
        EXPECT_EQ(row->hintText(), "Looking for credentials…");
        EXPECT_FALSE(row->status().any());
        ASSERT_TRUE(QTest::qWaitFor([] { return runningGitGroup() > 0; }, 30000));
        const int before = ticks.count;
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count >= before + 40; }, 30000));
        EXPECT_GT(runningGitGroup(), 0);
        EXPECT_TRUE(row->isLooking());

        writer.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !row->isLooking(); }, 30000));
        EXPECT_TRUE(row->status().hasGitCredentialHelper);
        EXPECT_EQ(row->hintText(), "Authenticated git clone of private repos should work.");
    }

    // A row that goes while its git waits ends that git, group and all.
    {
        FifoWriter writer(global, "[credential]\n\thelper = store\n");
        auto row = std::make_unique<CredentialStatusRow>();
        row->show();
        qint64 group = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (group = runningGitGroup()) > 0; }, 30000));
        row.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return livingMembers(group).isEmpty(); }, 10000));
    }
}
