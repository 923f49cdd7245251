// Clone, fetch, pull and push against a local bare "origin", on the worker thread.
#include "GitFixture.h"
#include "Services/BackgroundWork.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

using gitfixture::processQueuedEvents;
using gitfixture::Repo;
using gitfixture::waitUntil;

// Runs `start` with a completion and waits for it; returns the result.
std::optional<GitOpResult> runAndWait(const std::function<void(GitCompletion)>& start,
                                      QStringList* events = nullptr) {
    std::optional<GitOpResult> result;
    start([&result, events](const GitOpResult& r) {
        result = r;
        if (events)
            *events << "done";
    });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result;
}

// A bare origin with one commit on main, published by a separate working copy.
struct Origin {
    Repo bare{"origin", true};
    Repo publisher{"publisher"};
    Origin() {
        publisher.write("readme.txt", "hello\n");
        publisher.commitAll("first");
        publisher.git({"remote", "add", "origin", bare.path()});
        publisher.git({"push", "-q", "-u", "origin", "main"});
    }
    void publish(const QString& file) {
        publisher.write(file, "more\n");
        publisher.commitAll("add " + file);
        publisher.git({"push", "-q"});
    }
};

TEST(GitServiceRemote, cloneFetchPullAndPush) {
    Origin origin;
    WaitingGit git;
    const QString destination = gitfixture::newFolder("clones") + "/my clone";

    std::optional<GitOpResult> result =
        runAndWait([&](GitCompletion done) { git.cloneRepo(origin.bare.path(), destination, done); });
    ASSERT_EQ(result, GitOpResult::success());
    // The clone is the open repository before the completion runs.
    EXPECT_EQ(git.repoURL(), destination);
    EXPECT_EQ(git.branch(), "main");
    EXPECT_FALSE(git.isBusy());

    // Fetch sees the new commit; isBusy holds while git runs and is false by completion.
    origin.publish("second.txt");
    QStringList events;
    QObject::connect(&git, &GitService::isBusyChanged, [&] { events << (git.isBusy() ? "busy" : "idle"); });
    QObject::connect(&git, &GitService::behindChanged, [&] { events << "behind"; });
    result = runAndWait([&](GitCompletion done) { git.fetch(std::nullopt, false, done); }, &events);
    EXPECT_EQ(result, GitOpResult::success());
    EXPECT_EQ(events, (QStringList{"busy", "idle", "behind", "done"}));
    EXPECT_EQ(git.behind(), 1);

    result = runAndWait([&](GitCompletion done) { git.pull(true, done); });
    EXPECT_EQ(result, GitOpResult::success());
    EXPECT_EQ(git.behind(), 0);
    EXPECT_TRUE(QFileInfo::exists(destination + "/second.txt"));

    Repo clone = Repo::at(destination);
    clone.write("mine.txt", "mine\n");
    clone.commitAll("mine");
    git.refreshAheadBehind();
    EXPECT_EQ(git.ahead(), 1);
    result = runAndWait([&](GitCompletion done) { git.push(std::nullopt, done); });
    EXPECT_EQ(result, GitOpResult::success());
    EXPECT_EQ(git.ahead(), 0);

    // A new branch is pushed with an upstream.
    ASSERT_EQ(git.createBranch("feature", true), GitOpResult::success());
    result = runAndWait([&](GitCompletion done) { git.push(QStringLiteral("feature"), done); });
    EXPECT_EQ(result, GitOpResult::success());
    bool tracked = false;
    for (const GitBranch& b : git.branches())
        tracked = tracked || (b.name == "feature" && b.upstream == "origin/feature");
    EXPECT_TRUE(tracked);
    EXPECT_TRUE(origin.bare.git({"branch", "--list"}).contains("feature"));

    // Fetch of a named remote with pruning.
    result = runAndWait([&](GitCompletion done) { git.fetch(QStringLiteral("origin"), true, done); });
    EXPECT_EQ(result, GitOpResult::success());
}

TEST(GitServiceRemote, failuresReachTheCompletionAndLastError) {
    Origin origin;
    WaitingGit git;

    // No repository: the completion comes after the refreshes, with no git; isBusy is not touched.
    std::optional<GitOpResult> immediate;
    git.pull(false, [&](const GitOpResult& r) { immediate = r; });
    EXPECT_FALSE(git.isBusy());
    ASSERT_TRUE(waitUntil([&] { return immediate.has_value(); }));
    EXPECT_EQ(immediate, GitOpResult::failure("no repo open"));
    EXPECT_FALSE(git.isBusy());

    // Refused input never reaches git.
    const QString clones = gitfixture::newFolder("refused");
    for (const auto& [url, folder] :
         {std::pair{QStringLiteral("--upload-pack=touch pwned"), clones + "/a"},
          std::pair{QStringLiteral("  "), clones + "/b"}, std::pair{origin.bare.path(), clones + "/-c"}}) {
        std::optional<GitOpResult> refused;
        git.cloneRepo(url, folder, [&](const GitOpResult& r) { refused = r; });
        ASSERT_TRUE(refused.has_value());
        EXPECT_TRUE(refused->isFailure());
    }
    EXPECT_TRUE(QDir(clones).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // A clone into a folder that is not empty fails and keeps the open repository.
    ASSERT_TRUE(git.open(origin.publisher.path()));
    std::optional<GitOpResult> result = runAndWait(
        [&](GitCompletion done) { git.cloneRepo(origin.bare.path(), origin.publisher.path(), done); });
    ASSERT_TRUE(result && result->isFailure());
    EXPECT_EQ(git.repoURL(), origin.publisher.path());
    // The clone dialog shows its own failure; the panel's line stays about the repository.
    EXPECT_EQ(git.lastError(), std::nullopt);

    // A rejected push: git's message, published before the completion runs.
    Repo clone = Repo::at(gitfixture::newFolder("behind") + "/c");
    Repo(clone.path() + "/..").git({"clone", "-q", origin.bare.path(), clone.path()}, 0);
    origin.publish("theirs.txt");
    clone.write("ours.txt", "ours\n");
    clone.commitAll("ours");
    ASSERT_TRUE(git.open(clone.path()));
    git.setLastError(std::nullopt);
    std::optional<QString> errorAtCompletion;
    result = runAndWait([&](GitCompletion done) {
        git.push(std::nullopt, [&, done](const GitOpResult& r) {
            errorAtCompletion = git.lastError();
            done(r);
        });
    });
    ASSERT_TRUE(result && result->isFailure());
    EXPECT_TRUE(result->message().contains("rejected")) << result->message().toStdString();
    EXPECT_EQ(errorAtCompletion, result->message());
    EXPECT_FALSE(git.isBusy());

    std::optional<GitOpResult> refusedPush;
    git.push(QStringLiteral("--force"), [&](const GitOpResult& r) { refusedPush = r; });
    ASSERT_TRUE(refusedPush && refusedPush->isFailure());
}

// An HTTP server on the loopback that asks for a password on every request.
class PasswordServer : public QTcpServer {
public:
    PasswordServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                  "Content-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
};

TEST(GitServiceRemote, aGitThatWantsAPasswordFailsInsteadOfWaiting) {
    // Even without the setting in the environment the service gets, git must not prompt.
    qunsetenv("GIT_TERMINAL_PROMPT");
    qunsetenv("GIT_ASKPASS");
    qunsetenv("SSH_ASKPASS");
    PasswordServer server;
    ASSERT_TRUE(server.isListening());
    WaitingGit git;
    const QString url = QStringLiteral("http://127.0.0.1:%1/private.git").arg(server.serverPort());
    const std::optional<GitOpResult> result = runAndWait(
        [&](GitCompletion done) { git.cloneRepo(url, gitfixture::newFolder("private") + "/p", done); });
    ASSERT_TRUE(result && result->isFailure());
    EXPECT_TRUE(result->message().contains("could not read Username")) << result->message().toStdString();
}

// git repeats the URL it was given; neither the completion nor lastError may show its password.
TEST(GitServiceRemote, failureMessagesNeverShowAPassword) {
    WaitingGit git;
    const QString urls[] = {QStringLiteral("git://ann:hunter2@nonexistent.invalid/x.git"),
                            QStringLiteral("http://ann:hunter2@127.0.0.1:9/x.git")};
    for (const QString& url : urls) {
        const std::optional<GitOpResult> result = runAndWait(
            [&](GitCompletion done) { git.cloneRepo(url, gitfixture::newFolder("secret") + "/s", done); });
        ASSERT_TRUE(result && result->isFailure()) << url.toStdString();
        EXPECT_FALSE(result->message().isEmpty());
        EXPECT_FALSE(result->message().contains("hunter2")) << result->message().toStdString();
    }
    git.setLastError(QStringLiteral("fatal: unable to look up ann:hunter2@host"));
    EXPECT_EQ(git.lastError(), QStringLiteral("fatal: unable to look up ann@host"));
}

TEST(GitServiceRemote, staysBusyUntilTheLastOfOverlappingOperationsEnds) {
    Origin origin;
    WaitingGit git;
    ASSERT_TRUE(git.open(origin.publisher.path()));
    // isBusy goes back to false once, when the last of the two has ended, never in between.
    QStringList busy;
    QObject::connect(&git, &GitService::isBusyChanged, [&] { busy << (git.isBusy() ? "busy" : "idle"); });
    int completions = 0;
    const GitCompletion record = [&](const GitOpResult&) { ++completions; };
    git.fetch(std::nullopt, false, record);
    git.fetch(QStringLiteral("origin"), false, record);
    EXPECT_TRUE(git.isBusy());
    ASSERT_TRUE(waitUntil([&] { return completions == 2; }));
    EXPECT_EQ(busy, (QStringList{"busy", "idle"}));
    EXPECT_FALSE(git.isBusy());
}

TEST(GitServiceRemote, completionsAreDroppedWithTheService) {
    Origin origin;
    // Gone right after asking, and gone once git has ended: never heard of again.
    for (const bool untilGitRan : {false, true}) {
        SCOPED_TRACE(untilGitRan ? "after git" : "at once");
        auto* git = new WaitingGit;
        ASSERT_TRUE(git->open(origin.publisher.path()));
        bool completed = false;
        git->push(std::nullopt, [&](const GitOpResult&) { completed = true; });
        git->fetch(std::nullopt, false, [&](const GitOpResult&) { completed = true; });
        if (untilGitRan)
            ASSERT_TRUE(BackgroundWork::waitingPool().waitForDone(30000));
        delete git;
        ASSERT_TRUE(BackgroundWork::waitingPool().waitForDone(30000));
        processQueuedEvents();
        EXPECT_FALSE(completed);
    }
}

// An HTTP server on the loopback that takes connections and never answers, until told to hang up.
class SilentServer : public QTcpServer {
public:
    SilentServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                m_sockets.append(socket);
        });
        listen(QHostAddress::LocalHost);
    }
    int connections() const { return int(m_sockets.size()); }
    void hangUp() {
        for (QTcpSocket* socket : m_sockets)
            socket->abort();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/r.git").arg(serverPort()); }

private:
    QList<QTcpSocket*> m_sockets;
};

// A repository whose main branch tracks "origin" on `url`.
Repo trackingRepo(const QString& name, const QString& url) {
    Repo repo(name);
    repo.write("f.txt", "base\n");
    repo.commitAll("base");
    repo.git({"remote", "add", "origin", url});
    repo.git({"config", "branch.main.remote", "origin"});
    repo.git({"config", "branch.main.merge", "refs/heads/main"});
    return repo;
}

// A fetch, pull or push to a server that never answers can be stopped; the stop is no error.
TEST(GitServiceRemote, mendAServerThatNeverAnswersCanBeStopped) {
    SilentServer server;
    ASSERT_TRUE(server.isListening());
    Repo repo = trackingRepo("silent", server.url());
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    const std::pair<const char*, std::function<void(GitCompletion)>> operations[] = {
        {"fetch", [&](GitCompletion done) { git.fetch(std::nullopt, false, done); }},
        {"pull", [&](GitCompletion done) { git.pull(true, done); }},
        {"push", [&](GitCompletion done) { git.push(std::nullopt, done); }},
    };
    for (const auto& [name, start] : operations) {
        SCOPED_TRACE(name);
        const int before = server.connections();
        std::optional<GitOpResult> result;
        start([&](const GitOpResult& r) { result = r; });
        ASSERT_TRUE(waitUntil([&] { return server.connections() > before; }));
        EXPECT_TRUE(git.isBusy());
        EXPECT_FALSE(result.has_value());
        git.stopBackgroundWork();
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result, GitOpResult::failure("Stopped"));
        EXPECT_FALSE(git.isBusy());
        processQueuedEvents();
        EXPECT_EQ(git.lastError(), std::nullopt);
    }
}

// Opening another repository ends the git of the one before: its fetch stops (the service stays
// busy until that git has ended), and what it reports never lands in the repository open now.
TEST(GitServiceRemote, mendAnOperationReportsOnlyToTheRepositoryItWasStartedIn) {
    SilentServer server;
    Repo first = trackingRepo("first", server.url());
    Repo second("second");
    second.write("g.txt", "x\n");
    second.commitAll("x");
    WaitingGit git;
    ASSERT_TRUE(git.open(first.path()));
    std::optional<GitOpResult> result;
    git.fetch(std::nullopt, false, [&](const GitOpResult& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return server.connections() > 0; }));
    git.setLastError(QStringLiteral("about the first repository"));

    ASSERT_TRUE(git.open(second.path()));
    EXPECT_EQ(git.lastError(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, GitOpResult::failure("Stopped"));
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), std::nullopt);
    EXPECT_FALSE(git.isBusy());
    EXPECT_EQ(git.repoURL(), second.path());

    // Reopening the same folder (the panel coming on screen again) keeps what it shows.
    git.setLastError(QStringLiteral("kept"));
    ASSERT_TRUE(git.open(second.path()));
    EXPECT_EQ(git.lastError(), "kept");
}

} // namespace
