/*
 * Gives tests step-by-step calls over an asynchronous GitService. Each helper starts an operation
 * with a completion that fills a shared optional, then turns the event loop through gitwait::until
 * until that optional holds a value; on a timeout the test has already failed and a default or a
 * "no answer" failure comes back. GitSteps wraps one service by reference and waits through one of
 * three routes, chosen by completion type: run for a plain Done, op for a GitOpResult, result<T>
 * for a typed value. WaitingGit is a service that is also its own GitSteps, and steps() wraps a
 * service built elsewhere.
 */
#pragma once

#include "Features/SourceControl/GitService.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// git runs off the main thread, and a test's steps follow one another: these helpers start
// an operation and let the event loop turn (QTest::qWaitFor) until its completion has come,
// so what it published is in place. None of them blocks the thread that runs the service.
namespace gitwait {

// Turns the event loop until `done` holds; a failure of the test when it never does.
bool until(const std::function<bool()>& done);

// Until nothing is queued on `git`'s worker and what it did is published.
void settle(GitService& git);

// Starts the operation (`start` gets the completion to hand over) and waits for its result.
template <typename T> T result(const std::function<void(std::function<void(T)>)>& start) {
    // Shared ownership keeps the slot alive when the completion fires after a timeout has already
    // ended this call; a reference to a local would dangle then.
    auto got = std::make_shared<std::optional<T>>();
    start([got](T value) { *got = std::move(value); });
    until([got] { return got->has_value(); });
    // After a timeout `until` has already recorded the failure; T() still gives the caller a
    // value, such as false for bool or an empty QString.
    return got->value_or(T());
}

bool open(GitService& git, const QString& folder);
GitOpResult initRepo(GitService& git, const QString& folder, const QString& branch = QStringLiteral("main"));
void setTrusted(GitService& git, bool trusted);
void refreshAll(GitService& git);

} // namespace gitwait

// The operations of a GitService, each returning once its results are published, for tests
// that drive the service step by step. The service itself stays asynchronous.
class GitSteps {
public:
    using Done = GitService::Done;
    // Only a reference is kept, so the service must outlive these steps.
    explicit GitSteps(GitService& git) : m_git(git) {}

    bool open(const QString& folder) { return gitwait::open(m_git, folder); }
    void setTrusted(bool trusted) { gitwait::setTrusted(m_git, trusted); }
    void refreshAll() {
        // run turns the value-less Done into a wait, so each refresh returns only after the
        // service has called its Done.
        run([this](Done d) { m_git.refreshAll(d); });
    }
    void refreshBranch() {
        run([this](Done d) { m_git.refreshBranch(d); });
    }
    void refreshStatus() {
        run([this](Done d) { m_git.refreshStatus(d); });
    }
    void refreshAheadBehind() {
        run([this](Done d) { m_git.refreshAheadBehind(d); });
    }
    void refreshBranches() {
        run([this](Done d) { m_git.refreshBranches(d); });
    }
    void refreshRemotes() {
        run([this](Done d) { m_git.refreshRemotes(d); });
    }
    void refreshStashes() {
        run([this](Done d) { m_git.refreshStashes(d); });
    }
    void refreshTags() {
        run([this](Done d) { m_git.refreshTags(d); });
    }

    QString diff(const QString& file, bool staged) {
        // `auto done` is deduced as std::function<void(QString)>, the parameter type result hands
        // to `start`, and goes straight to the service as its completion.
        return gitwait::result<QString>([&](auto done) { m_git.diff(file, staged, done); });
    }
    QList<GitCommit> log(int limit) {
        return gitwait::result<QList<GitCommit>>([&](auto done) { m_git.log(limit, done); });
    }
    QString showCommit(const QString& sha) {
        return gitwait::result<QString>([&](auto done) { m_git.showCommit(sha, done); });
    }

    void stage(const QStringList& paths) {
        // Capturing `paths` by reference holds because run calls `start` synchronously, before
        // this frame ends.
        run([&](Done d) { m_git.stage(paths, d); });
    }
    void unstage(const QStringList& paths) {
        run([&](Done d) { m_git.unstage(paths, d); });
    }
    void stageAll() {
        run([&](Done d) { m_git.stageAll(d); });
    }
    void discardChanges(const QStringList& paths) {
        run([&](Done d) { m_git.discardChanges(paths, d); });
    }
    std::optional<QString> untrackedFileLocation(const QString& path) {
        return gitwait::result<std::optional<QString>>(
            [&](auto done) { m_git.untrackedFileLocation(path, done); });
    }
    void markResolved(const QStringList& paths) {
        run([&](Done d) { m_git.markResolved(paths, d); });
    }
    GitOpResult applyPartialPatch(const QString& patch, bool reverse) {
        // op waits like result<T> but, on a timeout, returns failure("no answer") rather than a
        // default-constructed GitOpResult.
        return op([&](GitCompletion d) { m_git.applyPartialPatch(patch, reverse, d); });
    }
    bool commit(const QString& message) {
        // A commit's outcome arrives as a bool; a timeout returns false.
        return gitwait::result<bool>([&](auto done) { m_git.commit(message, done); });
    }
    bool amendCommit(const std::optional<QString>& message) {
        return gitwait::result<bool>([&](auto done) { m_git.amendCommit(message, done); });
    }

    GitOpResult createBranch(const QString& name, bool checkout) {
        return op([&](GitCompletion d) { m_git.createBranch(name, checkout, d); });
    }
    GitOpResult checkoutBranch(const QString& name) {
        return op([&](GitCompletion d) { m_git.checkoutBranch(name, d); });
    }
    GitOpResult deleteBranch(const QString& name, bool force) {
        return op([&](GitCompletion d) { m_git.deleteBranch(name, force, d); });
    }
    GitOpResult renameBranch(const QString& from, const QString& to) {
        return op([&](GitCompletion d) { m_git.renameBranch(from, to, d); });
    }
    GitOpResult mergeBranch(const QString& name) {
        return op([&](GitCompletion d) { m_git.mergeBranch(name, d); });
    }
    GitOpResult abortMerge() {
        return op([&](GitCompletion d) { m_git.abortMerge(d); });
    }
    GitOpResult abortRebase() {
        return op([&](GitCompletion d) { m_git.abortRebase(d); });
    }
    GitOpResult continueRebase() {
        return op([&](GitCompletion d) { m_git.continueRebase(d); });
    }

    GitOpResult addRemote(const QString& name, const QString& url) {
        return op([&](GitCompletion d) { m_git.addRemote(name, url, d); });
    }
    GitOpResult removeRemote(const QString& name) {
        return op([&](GitCompletion d) { m_git.removeRemote(name, d); });
    }
    GitOpResult setRemoteURL(const QString& name, const QString& url) {
        return op([&](GitCompletion d) { m_git.setRemoteURL(name, url, d); });
    }

    GitOpResult stashPush(const std::optional<QString>& message, bool includeUntracked) {
        return op([&](GitCompletion d) { m_git.stashPush(message, includeUntracked, d); });
    }
    GitOpResult stashPop(const QString& stash) {
        return op([&](GitCompletion d) { m_git.stashPop(stash, d); });
    }
    GitOpResult stashApply(const QString& stash) {
        return op([&](GitCompletion d) { m_git.stashApply(stash, d); });
    }
    GitOpResult stashDrop(const QString& stash) {
        return op([&](GitCompletion d) { m_git.stashDrop(stash, d); });
    }

    GitOpResult createTag(const QString& name, const std::optional<QString>& message) {
        return op([&](GitCompletion d) { m_git.createTag(name, message, d); });
    }
    GitOpResult deleteTag(const QString& name) {
        return op([&](GitCompletion d) { m_git.deleteTag(name, d); });
    }
    GitOpResult pushTag(const QString& name, const QString& remote) {
        return op([&](GitCompletion d) { m_git.pushTag(name, remote, d); });
    }
    // Same wait as the free gitwait::initRepo, including its "no answer" failure on a timeout.
    GitOpResult initRepo(const QString& folder, const QString& defaultBranch) {
        return gitwait::initRepo(m_git, folder, defaultBranch);
    }

private:
    // Bound at construction; in a WaitingGit it refers to that object's own GitService base.
    GitService& m_git;
    // Static because `start` already carries the service in its own capture.
    static void run(const std::function<void(Done)>& start) {
        // The true passed to `done` only marks that Done fired; the bool is thrown away.
        gitwait::result<bool>([&](std::function<void(bool)> done) { start([done] { done(true); }); });
    }
    // Kept apart from result<T> so that a timeout yields an explicit failure instead of a default
    // GitOpResult.
    static GitOpResult op(const std::function<void(GitCompletion)>& start) {
        auto got = std::make_shared<std::optional<GitOpResult>>();
        start([got](const GitOpResult& r) { *got = r; });
        gitwait::until([got] { return got->has_value(); });
        return got->value_or(GitOpResult::failure(QStringLiteral("no answer")));
    }
};

// A GitService whose operations wait, as GitSteps's do.
class WaitingGit : public GitService, public GitSteps {
public:
    // The cast picks the GitService base of this object, which is built first as the first base
    // listed, so GitSteps binds to a constructed service. The using-declarations below make lookup
    // on a WaitingGit find the waiting GitSteps member instead of the asynchronous GitService one
    // of the same name; the asynchronous form stays reachable through a GitService qualification
    // or reference.
    explicit WaitingGit(QObject* parent = nullptr)
        : GitService(parent), GitSteps(static_cast<GitService&>(*this)) {}
    using GitSteps::abortMerge;
    using GitSteps::abortRebase;
    using GitSteps::addRemote;
    using GitSteps::amendCommit;
    using GitSteps::applyPartialPatch;
    using GitSteps::checkoutBranch;
    using GitSteps::commit;
    using GitSteps::continueRebase;
    using GitSteps::createBranch;
    using GitSteps::createTag;
    using GitSteps::deleteBranch;
    using GitSteps::deleteTag;
    using GitSteps::diff;
    using GitSteps::discardChanges;
    using GitSteps::initRepo;
    using GitSteps::log;
    using GitSteps::markResolved;
    using GitSteps::mergeBranch;
    using GitSteps::open;
    using GitSteps::pushTag;
    using GitSteps::refreshAheadBehind;
    using GitSteps::refreshAll;
    using GitSteps::refreshBranch;
    using GitSteps::refreshBranches;
    using GitSteps::refreshRemotes;
    using GitSteps::refreshStashes;
    using GitSteps::refreshStatus;
    using GitSteps::refreshTags;
    using GitSteps::removeRemote;
    using GitSteps::renameBranch;
    using GitSteps::setRemoteURL;
    using GitSteps::setTrusted;
    using GitSteps::showCommit;
    using GitSteps::stage;
    using GitSteps::stageAll;
    using GitSteps::stashApply;
    using GitSteps::stashDrop;
    using GitSteps::stashPop;
    using GitSteps::stashPush;
    using GitSteps::unstage;
    using GitSteps::untrackedFileLocation;
};

namespace gitwait {
// The waiting operations of a service made elsewhere (an application state's).
inline GitSteps steps(GitService& git) {
    // The returned GitSteps holds only a reference, so the service must outlive it.
    return GitSteps(git);
}
} // namespace gitwait
