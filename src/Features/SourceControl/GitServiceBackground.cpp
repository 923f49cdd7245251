// The operations of GitService that talk to other repositories (fetch, pull, push,
// clone) and run git on a worker thread, plus creating a repository.
#include "GitArguments.h"
#include "GitHead.h"
#include "GitProcess.h"
#include "GitService.h"
#include "Services/BackgroundWork.h"
#include "Trust/RepositoryLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace {

using GitArguments::endOfOptions;

// Runs git with `args` on a thread of its own (it can wait on the network or a hook for good,
// and no thread of the shared pool waits with it), then `done` with its result on the main
// thread, only while the service lives: a completion is dropped with the service. Setting
// `stop` (the service's) or `alsoStop` (the caller's, when given) ends git and its process
// group. `refusal`, looked at on that thread first, refuses git before it runs.
void runInBackground(const QPointer<GitService>& service, const std::shared_ptr<std::atomic_bool>& alive,
                     const QStringList& args, const QString& workingFolder,
                     std::function<void(const GitProcessResult&)> done, GitProcess::Cancellation stop,
                     GitProcess::Cancellation alsoStop = {},
                     std::function<std::optional<QString>()> refusal = {}) {
    BackgroundWork::waitingPool().start(
        [service, alive, args, workingFolder, done = std::move(done), stop, alsoStop, refusal] {
            // The process is made here, on this thread, and only while the service lives.
            if (!alive->load())
                return;
            GitProcessResult result;
            const std::optional<QString> refused = refusal ? refusal() : std::nullopt;
            if (refused) {
                // Refused before git ran: reported like git's own failure.
                result.started = true;
                result.exitCode = 1;
                result.standardError = refused->toUtf8();
            } else {
                const GitProcess::CancelScope scope(stop);
                result = GitProcess::run(args, workingFolder, alsoStop ? alsoStop : stop);
            }
            // The service is only looked at on the main thread.
            BackgroundWork::toMainThread([service, result, done] {
                if (service)
                    done(result);
            });
        });
}

GitOpResult resultOf(const GitProcessResult& process) {
    if (process.succeeded())
        return GitOpResult::success();
    return GitOpResult::failure(process.failureMessage());
}

// A failure to start git is only returned, as for every change; git's own failure is published
// too. A success clears the failure shown before it.
void publishOutcome(GitService& service, const GitOpResult& result, const GitProcessResult& process) {
    if (result.isSuccess())
        service.setLastError(std::nullopt);
    else if (process.started)
        service.setLastError(result.message());
}

} // namespace

void GitService::queueRefresh(Refresh what, Done onDone) {
    ask<bool>(
        [what](GitWork& worker) {
            // A fetch, pull or push ran beside the worker: what it made is looked at before
            // anything reads.
            worker.recheck();
            worker.refresh(what);
            return true;
        },
        [onDone](bool) {
            if (onDone)
                onDone();
        });
}

void GitService::runAsync(const QStringList& args, Refresh refreshes, GitCompletion onDone,
                          bool needsBranch) {
    const auto refreshThen = [this, refreshes, onDone](const GitOpResult& result) {
        queueRefresh(refreshes, [onDone, result] {
            if (onDone)
                onDone(result);
        });
    };
    if (!m_repoURL) {
        refreshThen(GitOpResult::failure(QStringLiteral("no repo open")));
        return;
    }
    if (!mayRunGit()) {
        setLastError(GitWork::untrustedMessage());
        refreshThen(GitOpResult::failure(GitWork::untrustedMessage()));
        return;
    }
    ++m_runningOperations;
    syncBusy();
    const RunningOperation work{std::make_shared<std::atomic_bool>(false), m_repositoryGeneration, true};
    m_runningWork.push_back(work);
    QPointer<GitService> self(this);
    // The repository is looked at again on that thread, before git runs: what changed since the
    // user answered keeps git out of it.
    const QString root = *m_repoURL;
    auto fresh = std::make_shared<std::optional<RepositoryPrograms::Assessment>>();
    const auto refusal = [root, previous = m_programs, trusted = m_trusted, needsBranch,
                          fresh]() -> std::optional<QString> {
        *fresh = RepositoryPrograms::assess(root, &previous);
        if ((*fresh)->gitDir != previous.gitDir || (!trusted && !(*fresh)->isPlain()))
            return GitWork::untrustedMessage();
        // Without a branch git would push "HEAD", which a remote can have as a branch name.
        if (needsBranch && !GitHead::onBranch(root))
            return QStringLiteral("Check out a branch to push.");
        return std::nullopt;
    };
    runInBackground(
        self, m_alive, gitOptions(false) + args, *m_repoURL,
        [this, refreshes, onDone, work, root, fresh](const GitProcessResult& process) {
            // A git that finished before the stop reached it keeps its own result.
            const bool stopped = work.cancel->load() && !process.succeeded();
            const GitOpResult result =
                stopped ? GitOpResult::failure(QStringLiteral("Stopped")) : resultOf(process);
            backgroundEnded(work);
            // Started in a repository that is no longer open (and ended when it closed): nothing
            // of it belongs here.
            if (work.repository != m_repositoryGeneration) {
                if (onDone)
                    onDone(result);
                return;
            }
            if (*fresh)
                assessed(root, **fresh);
            if (!stopped)
                publishOutcome(*this, result, process);
            // The refreshes run on the worker, behind what was asked for meanwhile.
            queueRefresh(refreshes, [onDone, result] {
                if (onDone)
                    onDone(result);
            });
        },
        work.cancel, {}, refusal);
}

void GitService::backgroundEnded(const RunningOperation& work) {
    std::erase_if(m_runningWork, [&work](const RunningOperation& w) { return w.cancel == work.cancel; });
    if (!work.counts)
        return;
    // Another operation started meanwhile keeps the service busy until it ends too.
    --m_runningOperations;
    syncBusy();
}

void GitService::runNetwork(const QStringList& args, Refresh refreshes, bool needsBranch,
                            GitCompletion onDone) {
    runAsync(args, refreshes, std::move(onDone), needsBranch);
}

void GitService::fetch(const std::optional<QString>& remote, bool prune, GitCompletion onDone) {
    QStringList args = {QStringLiteral("fetch")};
    if (prune)
        args << QStringLiteral("--prune");
    if (remote && !remote->isEmpty()) {
        if (const auto refused = m_work->refuseOptionLike({{*remote, "remote name"}})) {
            if (onDone)
                onDone(*refused);
            return;
        }
        args << endOfOptions << *remote;
    }
    runNetwork(args, Refresh::aheadBehindAndBranches, false, std::move(onDone));
}

void GitService::pull(bool rebase, GitCompletion onDone) {
    QStringList args = {QStringLiteral("pull")};
    if (rebase)
        args << QStringLiteral("--rebase");
    runNetwork(args, Refresh::all, false, std::move(onDone));
}

void GitService::push(const std::optional<QString>& setUpstreamFor, GitCompletion onDone) {
    push(setUpstreamFor, QStringLiteral("origin"), std::move(onDone));
}

void GitService::push(const std::optional<QString>& setUpstreamFor, const QString& remote,
                      GitCompletion onDone) {
    QStringList args = {QStringLiteral("push")};
    if (setUpstreamFor && !setUpstreamFor->isEmpty()) {
        if (const auto refused =
                m_work->refuseOptionLike({{*setUpstreamFor, "branch name"}, {remote, "remote name"}})) {
            if (onDone)
                onDone(*refused);
            return;
        }
        args << QStringLiteral("-u") << endOfOptions << remote << *setUpstreamFor;
    }
    runNetwork(args, Refresh::aheadBehindAndBranches, true, std::move(onDone));
}

void GitService::cloneRepo(const QString& url, const QString& destination, GitCompletion onDone,
                           GitProcess::Cancellation cancel) {
    const QString target = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    const QString name = QFileInfo(target).fileName();
    std::optional<QString> refused = GitArguments::refuseRemoteURL(url);
    if (!refused)
        refused = GitArguments::refuseOptionLike(name, QStringLiteral("folder name"));
    if (refused) {
        const GitOpResult result = GitOpResult::failure(*refused);
        if (onDone)
            onDone(result);
        return;
    }
    const QStringList args = {QStringLiteral("clone"), endOfOptions, url, name};
    // A clone belongs to no open repository: it is not the panel's busy state, and it goes on
    // when another folder is opened; Stop and the service's end end it too.
    const RunningOperation work{std::make_shared<std::atomic_bool>(false), m_repositoryGeneration, false};
    m_runningWork.push_back(work);
    runInBackground(
        QPointer<GitService>(this), m_alive, args, QFileInfo(target).path(),
        [this, work, target, onDone](const GitProcessResult& process) {
            backgroundEnded(work);
            const GitOpResult result = resultOf(process);
            // A failed or stopped clone belongs to the dialog that started it, which shows
            // the message; the panel's error line is about the open repository.
            if (result.isSuccess()) {
                setLastError(std::nullopt);
                // The repository is the one the user asked for, set up by git itself.
                rememberTrust(target, true);
                open(target, [this, target, onDone, result](bool) {
                    emit cloned(target);
                    if (onDone)
                        onDone(result);
                });
                return;
            }
            if (onDone)
                onDone(result);
        },
        work.cancel, std::move(cancel));
}

void GitService::pushTagInBackground(const QString& name, const QString& remote, GitCompletion onDone) {
    if (const auto refused = m_work->refuseOptionLike({{name, "tag name"}, {remote, "remote name"}})) {
        if (onDone)
            onDone(*refused);
        return;
    }
    runNetwork({QStringLiteral("push"), endOfOptions, remote, QStringLiteral("refs/tags/") + name},
               Refresh::none, false, std::move(onDone));
}

void GitService::initRepo(const QString& folder, const QString& defaultBranch, GitCompletion onDone) {
    enqueue(
        [this, folder, defaultBranch, onDone](GitWork& worker) {
            std::optional<GitOpResult> result;
            if (const auto refused = worker.refuseOptionLike({{defaultBranch, "branch name"}}))
                result = refused;
            else if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
                result =
                    GitOpResult::failure(QStringLiteral("Could not create the folder \"%1\".").arg(folder));
            // git init would make (or reuse) the repository wherever such an entry leads.
            else if (RepositoryPrograms::hasAnythingNamedGit(folder))
                result = worker.refuse(QStringLiteral(
                    "Something named \".git\" is already in this folder: Initialize does not replace it."));
            else
                result =
                    worker.runChange({QStringLiteral("init"), QStringLiteral("-b"), defaultBranch}, folder);
            worker.post([this, folder, onDone, result = *result] {
                if (result.isFailure()) {
                    if (onDone)
                        onDone(result);
                    return;
                }
                rememberTrust(folder, true); // made here, by git itself
                open(folder, [onDone, result](bool) {
                    if (onDone)
                        onDone(result);
                });
            });
        },
        [onDone] {
            if (onDone)
                onDone(GitOpResult::failure(QStringLiteral("Stopped")));
        },
        true, Bound::no);
}
