// git that waits for something that never comes (a FIFO it reads, a hook that hangs) never
// holds the main thread, and the service ends it, with everything it started, when it goes.
#include "Eventually.h"
#include "GitFixture.h"
#include "Services/BackgroundWork.h"
#include "Views/SourceControl/CredentialStatusRow.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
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

// The process groups of the gits this test process started that still have a living member.
QSet<qint64> gitGroups() {
    QSet<qint64> groups;
    for (const ProcessEntry& p : processes()) {
        if (p.parent == ::getpid() && p.name == "git" && p.state != 'Z')
            groups.insert(p.group);
    }
    return groups;
}

// The groups of those gits in which something waits on the remote that never answers.
QSet<qint64> waitingOnRemote() {
    QSet<qint64> groups;
    const QSet<qint64> gits = gitGroups();
    for (const ProcessEntry& p : processes()) {
        if (p.name == "cat" && p.state != 'Z' && gits.contains(p.group))
            groups.insert(p.group);
    }
    return groups;
}

bool allEnded(const QSet<qint64>& groups) {
    for (qint64 group : groups) {
        if (!livingMembers(group).isEmpty())
            return false;
    }
    return true;
}

// The shared pool as small as on a machine with two cores, for one test.
struct TwoSharedThreads {
    int before = QThreadPool::globalInstance()->maxThreadCount();
    TwoSharedThreads() { QThreadPool::globalInstance()->setMaxThreadCount(2); }
    ~TwoSharedThreads() { QThreadPool::globalInstance()->setMaxThreadCount(before); }
};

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

    // Its git waits on no thread of the shared pool: with both of them busy, it still runs.
    {
        TwoSharedThreads pool;
        const auto holding = std::make_shared<QSemaphore>();
        const auto release = qScopeGuard([holding] { holding->release(2); });
        for (int i = 0; i < 2; ++i)
            QThreadPool::globalInstance()->start([holding] { holding->acquire(); });
        FifoWriter writer(global, "[credential]\n\thelper = store\n");
        auto row = std::make_unique<CredentialStatusRow>();
        row->show();
        ASSERT_EVENTUALLY(runningGitGroup() > 0);
        writer.release();
        ASSERT_EVENTUALLY(!row->isLooking());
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

namespace {

// "ssh://" remotes reach a "host" whose command reads a FIFO that nobody writes: a remote that
// never answers, on this machine alone. The command runs in git's process group and ignores
// SIGTERM, as a helper can: only the kill of the group ends it.
class SilentRemote {
public:
    SilentRemote() : m_folder(gitfixture::newFolder("silent-remote")) {
        fifo(m_folder + "/never");
        const QString script = m_folder + "/ssh";
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("#!/bin/sh\ntrap '' TERM\nexec cat '") + QFile::encodeName(m_folder) +
                   "/never'\n");
        file.close();
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        qputenv("GIT_SSH_COMMAND", QFile::encodeName(script));
    }
    ~SilentRemote() { qunsetenv("GIT_SSH_COMMAND"); }
    static QString url() { return QStringLiteral("ssh://example.invalid/r.git"); }

private:
    QString m_folder;
};

// A repository with one commit on "main" whose "origin" is the silent remote.
Repo silentRepo(const QString& name) {
    Repo repo(name);
    repo.write("c.txt", "c\n");
    repo.commitAll("first");
    repo.git({"remote", "add", "origin", SilentRemote::url()});
    return repo;
}

} // namespace

// Fetch in A, open B, fetch and push in B, all to a remote that never answers, with a shared
// pool of two threads: opening B ends A's fetch (busy until its git has ended), a local Stage
// in B still completes, and Stop ends every git the service started, group and all.
TEST(GitServiceWaiting, aRemoteThatNeverAnswersHoldsNoSharedThreadAndStopEndsEveryGit) {
    TwoSharedThreads pool;
    SilentRemote remote;
    Repo a = silentRepo("silent-a");
    Repo b = silentRepo("silent-b");

    WaitingGit git;
    ASSERT_TRUE(git.open(a.path()));
    std::optional<GitOpResult> fetchedA;
    git.fetch(std::nullopt, false, [&](const GitOpResult& r) { fetchedA = r; });
    ASSERT_EVENTUALLY_EQ(waitingOnRemote().size(), 1);
    const QSet<qint64> groupsA = waitingOnRemote();
    // While A's git runs, the service stays busy: it is not idle before that git has ended.
    bool idleWhileAsGitRan = false;
    QObject::connect(&git, &GitService::isBusyChanged, [&] {
        if (!git.isBusy() && !allEnded(groupsA))
            idleWhileAsGitRan = true;
    });

    ASSERT_TRUE(git.open(b.path()));
    ASSERT_EVENTUALLY(fetchedA.has_value());
    EXPECT_EQ(fetchedA, GitOpResult::failure("Stopped"));
    ASSERT_EVENTUALLY(allEnded(groupsA));
    EXPECT_FALSE(idleWhileAsGitRan);

    std::optional<GitOpResult> fetchedB;
    std::optional<GitOpResult> pushedB;
    git.fetch(std::nullopt, false, [&](const GitOpResult& r) { fetchedB = r; });
    git.push(QStringLiteral("main"), QStringLiteral("origin"), [&](const GitOpResult& r) { pushedB = r; });
    ASSERT_EVENTUALLY_EQ(waitingOnRemote().size(), 2);
    const QSet<qint64> groupsB = waitingOnRemote();
    EXPECT_TRUE(git.isWorking());

    // Those gits hold no thread of the shared pool: other work still gets both of its threads.
    // And git's own queue needs none of them: with both busy, a local Stage still completes.
    // (Shared: the tasks outlive this scope by a moment once released.)
    const auto holding = std::make_shared<QSemaphore>();
    const auto held = std::make_shared<std::atomic_int>(0);
    const auto release = qScopeGuard([holding] { holding->release(2); });
    for (int i = 0; i < 2; ++i) {
        QThreadPool::globalInstance()->start([holding, held] {
            ++*held;
            holding->acquire();
        });
    }
    ASSERT_EVENTUALLY_EQ(held->load(), 2);
    b.write("new.txt", "new\n");
    bool staged = false;
    git.GitService::stage({"new.txt"}, [&] { staged = true; });
    ASSERT_EVENTUALLY_WITHIN(30000, staged);
    EXPECT_EQ(gitfixture::statusSummary(git), QStringList{"A  new.txt"});

    // The busy state and Stop go with the last git, not before it has ended.
    bool workingEndedBeforeGit = false;
    QObject::connect(&git, &GitService::isWorkingChanged, [&] {
        if (!git.isWorking() && !allEnded(groupsB))
            workingEndedBeforeGit = true;
    });
    git.stopBackgroundWork();
    ASSERT_EVENTUALLY(fetchedB.has_value() && pushedB.has_value());
    EXPECT_EQ(fetchedB, GitOpResult::failure("Stopped"));
    EXPECT_EQ(pushedB, GitOpResult::failure("Stopped"));
    ASSERT_EVENTUALLY(allEnded(groupsB));
    ASSERT_EVENTUALLY(!git.isWorking() && !git.isBusy());
    EXPECT_FALSE(workingEndedBeforeGit);
    EXPECT_TRUE(gitGroups().isEmpty());
    EXPECT_EQ(git.lastError(), std::nullopt);
}

// A completion is dropped with the service: fetch, pull, push and clone, destroyed while their
// git waits on the remote, end that git and never run their completions.
TEST(GitServiceWaiting, backgroundCompletionsAreDroppedWithTheService) {
    SilentRemote remote;
    Repo repo = silentRepo("dropped");
    repo.git({"config", "branch.main.remote", "origin"});
    repo.git({"config", "branch.main.merge", "refs/heads/main"});
    const QString cloneFolder = gitfixture::newFolder("dropped-clone");
    const std::pair<const char*, std::function<void(GitService&, GitCompletion)>> operations[] = {
        {"fetch", [](GitService& git, GitCompletion done) { git.fetch(std::nullopt, false, done); }},
        {"pull", [](GitService& git, GitCompletion done) { git.pull(false, done); }},
        {"push", [](GitService& git, GitCompletion done) { git.push(QStringLiteral("main"), done); }},
        {"clone", [&](GitService& git,
                      GitCompletion done) { git.cloneRepo(SilentRemote::url(), cloneFolder + "/r", done); }},
    };
    for (const auto& [name, start] : operations) {
        SCOPED_TRACE(name);
        auto git = std::make_unique<WaitingGit>();
        ASSERT_TRUE(git->open(repo.path()));
        bool completed = false;
        start(*git, [&](const GitOpResult&) { completed = true; });
        ASSERT_EVENTUALLY_EQ(waitingOnRemote().size(), 1);
        const QSet<qint64> groups = waitingOnRemote();

        git.reset();
        ASSERT_EVENTUALLY(allEnded(groups));
        // Everything its thread hands over has been handed over and run.
        ASSERT_TRUE(BackgroundWork::waitingPool().waitForDone(30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(completed);
    }
}

// An action queued for A runs in A or not at all: when B is opened before it runs (an open asked
// for before it, not yet shown), it does nothing in B and says so; a question about A reads
// nothing of B. A view that asked the user first checks the repository mark it kept.
TEST(GitServiceWaiting, anActionAskedInOneRepositoryNeverRunsInAnother) {
    const auto modified = [](const QString& name) {
        Repo repo(name);
        repo.write("c.txt", "c\n");
        repo.commitAll("first");
        repo.git({"branch", "side"});
        repo.git({"tag", "v1"});
        repo.write("c.txt", "stashed\n");
        repo.git({"stash", "push", "-q"});
        repo.write("c.txt", "changed\n");
        return repo;
    };
    Repo a = modified("asked-a");
    Repo b = modified("asked-b");
    const QString stateOfB = b.text({"status", "--porcelain"}) + b.text({"stash", "list"}) +
                             b.text({"branch", "--list"}) + b.text({"tag", "--list"});

    const std::pair<const char*, std::function<void(GitService&, GitCompletion)>> actions[] = {
        {"discard",
         [](GitService& git, GitCompletion done) {
             git.discardChanges({"c.txt"}, [done] { done(GitOpResult::success()); });
         }},
        {"drop stash", [](GitService& git, GitCompletion done) { git.stashDrop("stash@{0}", done); }},
        {"pop stash", [](GitService& git, GitCompletion done) { git.stashPop("stash@{0}", done); }},
        {"delete branch", [](GitService& git, GitCompletion done) { git.deleteBranch("side", true, done); }},
        {"delete tag", [](GitService& git, GitCompletion done) { git.deleteTag("v1", done); }},
        {"stage all",
         [](GitService& git, GitCompletion done) { git.stageAll([done] { done(GitOpResult::success()); }); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        WaitingGit git;
        ASSERT_TRUE(git.open(a.path()));
        const quint64 askedInA = git.repositoryMark();
        EXPECT_TRUE(git.isStillOpen(askedInA));

        git.GitService::open(b.path(), {});
        std::optional<GitOpResult> result;
        act(git, [&](const GitOpResult& r) { result = r; });
        std::optional<QString> diff;
        git.GitService::diff("c.txt", false, [&](const QString& text) { diff = text; });
        ASSERT_EVENTUALLY(result.has_value() && diff.has_value());
        gitwait::settle(git);

        EXPECT_EQ(git.repoURL(), b.path());
        EXPECT_EQ(b.text({"status", "--porcelain"}) + b.text({"stash", "list"}) +
                      b.text({"branch", "--list"}) + b.text({"tag", "--list"}),
                  stateOfB);
        EXPECT_EQ(diff, QString());
        EXPECT_EQ(git.lastError(), GitService::notHereMessage());
        EXPECT_FALSE(git.isStillOpen(askedInA));
        // Opening B again (the panel shown again) keeps B's mark.
        const quint64 askedInB = git.repositoryMark();
        ASSERT_TRUE(git.open(b.path()));
        EXPECT_TRUE(git.isStillOpen(askedInB));
    }
    // A, asked about, was not touched either.
    EXPECT_EQ(a.read("c.txt"), "changed\n");
}
