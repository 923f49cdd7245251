#pragma once

#include "GitJobQueue.h"
#include "GitOpResult.h"
#include "GitProcess.h"
#include "GitRecords.h"
#include "GitWork.h"
#include "Trust/RepositoryPrograms.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The application's one git service: holds the root of at most one open repository,
// runs git there for every question and change, and publishes what it learns.
// Where its code runs: this class is the main thread's side (the calls, the published state in
// GitServicePublished.cpp, and the bookkeeping of what is queued or running); GitJobQueue runs
// its jobs one at a time on the worker; GitWork is what those jobs use there (the repository as
// the worker knows it, the runners of git and the refreshes). Fetch, pull, push and clone run
// beside the queue (GitServiceBackground.cpp); the changes are in GitServiceOperations.cpp.
// Everything is called on the main thread, and git never runs there: every question and
// change is queued, in the order called, on the service's own worker thread (fetch, pull,
// push and clone on threads of their own; none of them a thread of the shared pool, as git can
// wait on a network or a hook without end). What git answers is published on the main thread,
// in the order the work did it, and then the operation's completion runs there too. A
// completion is dropped with the service.
class UserDefaults;

class GitService : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    template <typename T> using Reply = std::function<void(T)>;

    explicit GitService(QObject* parent = nullptr);
    // Ends the git that runs for the service (its whole process group) before it goes.
    ~GitService() override;

    // Published state (one change signal each).
    const QString& branch() const { return m_branch; }
    const QList<GitFileStatus>& status() const { return m_status; }
    // Whether the status lists `path` for a file whose name is not UTF-8: its text shows like
    // another name, so git cannot be asked about that file by it.
    bool namesFileWithoutText(const QString& path) const;
    int ahead() const { return m_ahead; }
    int behind() const { return m_behind; }
    // A change, fetch, pull or push is queued or running (also one of the repository open
    // before, until its git has ended): actions wait until it is done.
    bool isBusy() const { return m_isBusy; }
    // git has been at work for a while (a fetch, pull or push at once): the panel shows its
    // busy state and Stop.
    bool isWorking() const { return m_isWorking; }
    // Nothing is queued or running on the service's worker.
    bool isIdle() const { return m_queued == 0; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The panel clears the error and stores failures of its own here.
    void setLastError(const std::optional<QString>& error);
    const QList<GitBranch>& branches() const { return m_branches; } // local first, then remote-tracking
    const QList<GitRemote>& remotes() const { return m_remotes; }
    const QList<GitStash>& stashes() const { return m_stashes; }
    const QList<GitTag>& tags() const { return m_tags; }
    // The merge or rebase that waits to be finished or aborted; read with every status.
    const GitOperationInProgress& inProgress() const { return m_inProgress; }

    // Root folder of the open repository; none while no repository is open.
    std::optional<QString> repoURL() const { return m_repoURL; }
    // Every question and action belongs to the repository it was asked about. The service binds
    // each call to the repository open when it is called: its job never runs in another one
    // opened meanwhile (it is refused with no effect, see notHereMessage). A view that asks the
    // user first keeps repositoryMark() from when it asked, and acts on the answer only while
    // isStillOpen(mark) holds.
    quint64 repositoryMark() const { return m_repositoryGeneration; }
    bool isStillOpen(quint64 mark) const { return m_repoURL.has_value() && mark == m_repositoryGeneration; }
    // What an action asked about a repository that is no longer open hears, and the panel shows.
    static QString notHereMessage();

    // Trust in the open repository. A plain repository (see RepositoryPrograms) needs none: git
    // runs there as from a terminal. In an unusual one git does not run until the user trusts it.
    // What is unusual about the open repository, one plain line each; empty when it is plain.
    const QStringList& unusual() const { return m_programs.unusual; }
    // Whether the open repository is unusual and not trusted: no git runs there.
    bool isReadOnly() const { return m_repoURL.has_value() && !m_programs.isPlain() && !m_trusted; }
    bool isTrusted() const { return m_trusted; }
    // Whether the user has answered, for the open repository as it is now, whether to trust it.
    bool trustAnswered() const { return m_trustAnswered; }
    // Records the answer for the open repository (kept by its canonical path).
    void setTrusted(bool trusted, Done onDone = {});
    // Where answers are kept; without one they last as long as the service.
    void setTrustSettings(UserDefaults* settings) { m_trustSettings = settings; }
    // Options that go before every git command in the open repository: git pinned to it.
    QStringList gitOptions(bool reading) const;
    // Whether git may run in the open repository: it is plain or trusted.
    bool mayRunGit() const;
    // Whether the folder last opened has nothing named ".git", so Initialize may make one.
    bool canInitialize() const { return m_canInitialize; }
    // Why the folder last opened has no repository although something is named ".git" there.
    const QString& noRepositoryReason() const { return m_noRepositoryReason; }

    // Opens the repository of `folder` (see RepositoryPrograms::findRepository) with the
    // user's answer known from the start, and refreshes everything; false (and a cleared
    // state) when there is none. Another repository than the one open ends the fetches, pulls
    // and pushes of the one before (busy until their git has ended; what they report is dropped).
    void open(const QString& folder, Reply<bool> onDone = {});

    void refreshAll(Done onDone = {});
    void refreshBranch(Done onDone = {});
    void refreshStatus(Done onDone = {});
    void refreshAheadBehind(Done onDone = {});
    void refreshBranches(Done onDone = {});
    void refreshRemotes(Done onDone = {});
    void refreshStashes(Done onDone = {});
    void refreshTags(Done onDone = {});

    // Questions.
    // Unified diff of one file: work tree against index, or index against HEAD.
    void diff(const QString& file, bool staged, Reply<QString> onDone);
    void log(int limit, Reply<QList<GitCommit>> onDone);
    void showCommit(const QString& sha, Reply<QString> onDone);
    QList<GitFileStatus> conflictedFiles() const;
    bool hasConflicts() const { return !conflictedFiles().isEmpty(); }

    // Changes. Errors reach the user through lastError.
    void stage(const QStringList& paths, Done onDone = {});
    void unstage(const QStringList& paths, Done onDone = {});
    void stageAll(Done onDone = {});
    void discardChanges(const QStringList& paths, Done onDone = {});
    // Where the untracked `path` of the status list is (git's paths are relative to the work
    // tree, which need not be the folder): none, with the reason published, when the
    // repository is read-only or the file lies outside the folder.
    void untrackedFileLocation(const QString& path, Reply<std::optional<QString>> onDone);
    void markResolved(const QStringList& paths, Done onDone = {}) { stage(paths, std::move(onDone)); }
    void applyPartialPatch(const QString& patch, bool reverse, GitCompletion onDone = {});
    void commit(const QString& message, Reply<bool> onDone = {});
    void amendCommit(const std::optional<QString>& message, Reply<bool> onDone = {});

    void createBranch(const QString& name, bool checkout, GitCompletion onDone = {});
    void checkoutBranch(const QString& name, GitCompletion onDone = {});
    void deleteBranch(const QString& name, bool force, GitCompletion onDone = {});
    void renameBranch(const QString& from, const QString& to, GitCompletion onDone = {});
    void mergeBranch(const QString& name, GitCompletion onDone = {});
    void abortMerge(GitCompletion onDone = {});
    void abortRebase(GitCompletion onDone = {});
    // Goes on with a rebase once its conflicts are resolved and staged; each commit keeps
    // its message (no editor is started).
    void continueRebase(GitCompletion onDone = {});

    void addRemote(const QString& name, const QString& url, GitCompletion onDone = {});
    void removeRemote(const QString& name, GitCompletion onDone = {});
    void setRemoteURL(const QString& name, const QString& url, GitCompletion onDone = {});

    void stashPush(const std::optional<QString>& message, bool includeUntracked, GitCompletion onDone = {});
    void stashPop(const QString& stash, GitCompletion onDone = {});
    void stashApply(const QString& stash, GitCompletion onDone = {});
    void stashDrop(const QString& stash, GitCompletion onDone = {});

    void createTag(const QString& name, const std::optional<QString>& message, GitCompletion onDone = {});
    void deleteTag(const QString& name, GitCompletion onDone = {});
    void pushTag(const QString& name, const QString& remote, GitCompletion onDone = {});

    void initRepo(const QString& folder, const QString& defaultBranch, GitCompletion onDone = {});

    // Background work; `onDone` runs on the main thread after the refreshes.
    void fetch(const std::optional<QString>& remote, bool prune, GitCompletion onDone = {});
    void pull(bool rebase, GitCompletion onDone = {});
    void push(const std::optional<QString>& setUpstreamFor, GitCompletion onDone = {});
    // With a branch to set the upstream for, pushes it to `remote` (a repository whose
    // only remote is not called "origin" needs its own name here).
    void push(const std::optional<QString>& setUpstreamFor, const QString& remote, GitCompletion onDone = {});
    // Setting `cancel` stops the clone (git removes the folder it made); the completion
    // then reports the failure.
    void cloneRepo(const QString& url, const QString& destination, GitCompletion onDone = {},
                   GitProcess::Cancellation cancel = {});
    // Pushes one tag in the background, like push.
    void pushTagInBackground(const QString& name, const QString& remote, GitCompletion onDone = {});
    // Stops every git the service runs: the fetches, pulls, pushes and clones still running (also
    // those of a repository open before), the question or change running on the worker and those
    // queued behind it. git's process group ends. A stop is the user's choice, not a failure:
    // nothing is published, a stopped question changes nothing it would have read, and the
    // completions hear "Stopped" (the questions' hear nothing: their results are dropped).
    void stopBackgroundWork();

signals:
    void branchChanged();
    void statusChanged();
    void aheadChanged();
    void behindChanged();
    void isBusyChanged();
    void isWorkingChanged();
    void lastErrorChanged();
    void branchesChanged();
    void remotesChanged();
    void stashesChanged();
    void tagsChanged();
    void inProgressChanged();
    // The open repository, what it names or the user's trust in it changed.
    void trustChanged();
    // Another repository (or none) is open now; what was shown of the one before is stale.
    void repositoryChanged();
    // A clone succeeded and its folder is the open repository now (before its completion runs).
    void cloned(const QString& folder);
    void workTreeWritten(const QStringList& arguments); // a change command ran (it may have written files)

private:
    friend class GitWork;
    using Refresh = GitWork::Refresh;
    using StartFailure = GitWork::StartFailure;
    using NamedTexts = GitWork::NamedTexts;
    // One running fetch, pull, push or clone; `repository` is the generation it was started in,
    // and `counts` whether it is a git of that repository, one of m_runningOperations.
    struct RunningOperation {
        GitProcess::Cancellation cancel;
        quint64 repository = 0;
        bool counts = true;
    };

    // MARK: published state (main thread)
    void clearState();
    void setBranch(const QString& branch);
    void setStatus(const QList<GitFileStatus>& status);
    void setAhead(int ahead);
    void setBehind(int behind);
    void setIsBusy(bool busy);
    void setIsWorking(bool working);
    void syncBusy();
    void setBranches(const QList<GitBranch>& branches);
    void setRemotes(const QList<GitRemote>& remotes);
    void setStashes(const QList<GitStash>& stashes);
    void setTags(const QList<GitTag>& tags);
    void setInProgress(const GitOperationInProgress& inProgress);
    // Takes a fresh look the worker had at `root`: what changed since it was last looked at
    // is asked about again unless the repository is trusted.
    void assessed(const QString& root, const RepositoryPrograms::Assessment& programs);
    void rememberTrust(const QString& folder, bool trusted);
    std::optional<bool> rememberedTrust(const QString& folder) const;
    // Makes `root` the open repository (none closes it), with what it names. Another
    // repository than the one open starts afresh: no error or busy state of the one before
    // carries over.
    void setRepository(const std::optional<QString>& root, const RepositoryPrograms::Assessment& programs);
    // What the worker found at open(), with the user's answer: published before anything the
    // worker reads there.
    void opened(const GitWork::Opened& found);

    // MARK: the queue (main thread)
    // Where a job may run: only in the repository open here when it was asked for (what the
    // user saw when asking), or, for opening and creating one, wherever the worker is.
    enum class Bound { toOpenRepository, no };
    // Queues `work` on the worker. `stopped` runs on the main thread instead of what `work`
    // would have delivered when the work is stopped before or while it runs; `elsewhere` (else
    // `stopped`) when, bound, it would run in another repository than the one it was asked
    // about. `change` marks work that counts for isBusy.
    void enqueue(std::function<void(GitWork&)> work, std::function<void()> stopped, bool change,
                 Bound bound = Bound::toOpenRepository, std::function<void()> elsewhere = {});
    // The same for a question or refresh whose reply, when stopped, is `fallback`.
    template <typename T> void ask(std::function<T(GitWork&)> work, Reply<T> onDone, T fallback = T());
    void jobFinished(bool change);
    // Queues an operation that changes the repository; its job runs on the worker in the order
    // called and counts for isBusy. In the job the repository is looked at again before any git:
    // a read-only one refuses (then `afterRefusal` is read again); next, `texts` that git would
    // read as options are refused; then `work` runs. Its result reaches `onDone` on the main
    // thread after everything the job published; a stopped job's completion hears "Stopped".
    void operation(const NamedTexts& texts, std::function<GitOpResult(GitWork&)> work, GitCompletion onDone,
                   Refresh afterRefusal = Refresh::none);
    // The common operation: `args` as a change in the open repository, then `refreshes`.
    void changeOperation(const NamedTexts& texts, const QStringList& args, Refresh refreshes,
                         GitCompletion onDone, StartFailure startFailure = StartFailure::returned);
    // A change of files: the status is read again after `work`, also when it is refused.
    void filesOperation(std::function<void(GitWork&)> work, Done onDone);

    // MARK: background operations (fetch, pull, push, clone)
    // Runs a network operation like runAsync, refused when the repository is read-only or,
    // with `needsBranch`, when HEAD is detached.
    void runNetwork(const QStringList& args, Refresh refreshes, bool needsBranch, GitCompletion onDone);
    // Runs `args` on a worker thread, then on the main thread: isBusy false, `refreshes`,
    // `onDone`.
    // Before git runs there, that thread looks at the repository again: an untrusted unusual
    // one (or, with `needsBranch`, a detached HEAD) is refused and reported like a failure.
    void runAsync(const QStringList& args, Refresh refreshes, GitCompletion onDone, bool needsBranch = false);
    // The refreshes of a fetch, pull or push, queued on the worker; `onDone` after them.
    void queueRefresh(Refresh what, Done onDone);
    // The git of `work` has ended and its result is here: it no longer counts as running.
    void backgroundEnded(const RunningOperation& work);

    // Published state (main thread).
    QString m_branch;
    QList<GitFileStatus> m_status;
    int m_ahead = 0;
    int m_behind = 0;
    bool m_isBusy = false;
    bool m_isWorking = false;
    std::optional<QString> m_lastError;
    QList<GitBranch> m_branches;
    QList<GitRemote> m_remotes;
    QList<GitStash> m_stashes;
    QList<GitTag> m_tags;
    GitOperationInProgress m_inProgress;
    std::optional<QString> m_repoURL;
    RepositoryPrograms::Assessment m_programs;
    bool m_trusted = false;
    bool m_canInitialize = true;
    QString m_noRepositoryReason;
    bool m_trustAnswered = false;
    UserDefaults* m_trustSettings = nullptr;
    QHash<QString, bool> m_trustKeptHere;
    // Counts the repositories opened: a result or a queued message of an earlier one must not
    // reach the repository open now.
    quint64 m_repositoryGeneration = 0;

    // What is running or queued (main thread).
    // Background operations whose results have not come back; isBusy holds while any runs.
    int m_runningOperations = 0;
    // Work queued on the worker whose end has not been seen on the main thread, and how many
    // of them are changes.
    int m_queued = 0;
    int m_queuedChanges = 0;
    // Counts the turns at which the queue became busy: the busy state shows once one lasts.
    quint64 m_busyTurn = 0;
    std::vector<RunningOperation> m_runningWork;

    // Cleared when the service is destroyed; worker threads hold a copy.
    std::shared_ptr<std::atomic_bool> m_alive = std::make_shared<std::atomic_bool>(true);
    // The worker side (worker thread only), and the queue of its jobs. The queue goes first,
    // ending the job that runs, so no job outlives the worker side.
    std::unique_ptr<GitWork> m_work;
    std::unique_ptr<GitJobQueue> m_queue;
};

template <typename T> void GitService::ask(std::function<T(GitWork&)> work, Reply<T> onDone, T fallback) {
    enqueue(
        [work = std::move(work), onDone](GitWork& worker) {
            T answer = work(worker);
            if (onDone)
                worker.post([onDone, answer = std::move(answer)] { onDone(answer); });
        },
        [onDone, fallback = std::move(fallback)] {
            if (onDone)
                onDone(fallback);
        },
        false);
}
