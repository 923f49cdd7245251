#include "GitService.h"
#include "Features/SourceControl/RemoteURL.h"

#include "DiffSource.h"
#include "GitArguments.h"
#include "GitHead.h"
#include "GitOutputParser.h"
#include "GitProcess.h"
#include "Services/BackgroundWork.h"
#include "Services/UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// How many folders open() looks at: the given one and up to nine above it.
constexpr int repositorySearchDepth = 10;

// How long git works before the panel shows its busy state and Stop.
constexpr int lastingMilliseconds = 300;

QString parentFolder(const QString& folder) {
    const qsizetype slash = folder.lastIndexOf(u'/');
    if (slash <= 0)
        return QStringLiteral("/");
    return folder.left(slash);
}

// Thrown on the worker once the running work is to stop; the queue catches it.
struct WorkStopped {};

// The cancel flag of the work the worker thread runs now.
thread_local GitProcess::Cancellation currentWork;

} // namespace

QString GitService::untrustedMessage(const QString& setting) {
    return QStringLiteral("git does not run in this repository until you trust it: %1.").arg(setting);
}

namespace {} // namespace

// MARK: the worker

// The jobs of the service, run one at a time, in the order queued, by a task of the shared
// pool. The service ends them (and the git they run) before it goes.
struct GitService::Queue {
    struct Job {
        std::function<void()> work;
        std::function<void()> stopped;
        bool change = false;
        GitProcess::Cancellation cancel = std::make_shared<std::atomic_bool>(false);
    };

    std::mutex mutex;
    std::deque<Job> jobs;
    GitProcess::Cancellation running; // the cancel flag of the job that runs now
    bool quitting = false;
    // A task of the shared pool runs the jobs while there are any; the application's end
    // waits for that pool, so no git of the service outlives it.
    bool draining = false;
    std::condition_variable drained;

    void stopAll() {
        std::lock_guard lock(mutex);
        for (Job& job : jobs)
            job.cancel->store(true);
        if (running)
            running->store(true);
    }
};

GitService::GitService(QObject* parent) : QObject(parent), m_queue(std::make_unique<Queue>()) {}

GitService::~GitService() {
    m_alive->store(false);
    // Background git ends with the service rather than outliving the window.
    for (const RunningOperation& work : m_runningWork)
        work.cancel->store(true);
    Queue& queue = *m_queue;
    {
        std::lock_guard lock(queue.mutex);
        queue.quitting = true;
    }
    queue.stopAll();
    // The git it runs ends within its grace: the wait is short.
    std::unique_lock lock(queue.mutex);
    queue.drained.wait(lock, [&queue] { return !queue.draining; });
}

void GitService::enqueue(std::function<void()> work, std::function<void()> stopped, bool change) {
    if (m_queued++ == 0) {
        const quint64 turn = ++m_busyTurn;
        QTimer::singleShot(lastingMilliseconds, this, [this, turn] {
            if (turn == m_busyTurn && m_queued > 0)
                setIsWorking(true);
        });
    }
    if (change)
        ++m_queuedChanges;
    syncBusy();
    Queue& queue = *m_queue;
    {
        std::lock_guard lock(queue.mutex);
        queue.jobs.push_back({std::move(work), std::move(stopped), change});
    }
    {
        std::lock_guard lock(queue.mutex);
        if (queue.draining)
            return;
        queue.draining = true;
    }
    QThreadPool::globalInstance()->start([this, &queue] {
        for (;;) {
            Queue::Job job;
            {
                std::lock_guard lock(queue.mutex);
                // What is still queued when the service or the application ends is dropped.
                if (queue.quitting || queue.jobs.empty() || BackgroundWork::ending()) {
                    queue.draining = false;
                    queue.drained.notify_all();
                    return;
                }
                job = std::move(queue.jobs.front());
                queue.jobs.pop_front();
                queue.running = job.cancel;
            }
            {
                const GitProcess::CancelScope scope(job.cancel);
                currentWork = job.cancel;
                try {
                    checkStopped();
                    job.work();
                } catch (const WorkStopped&) {
                    if (job.stopped)
                        post(std::move(job.stopped));
                }
                currentWork.reset();
            }
            {
                std::lock_guard lock(queue.mutex);
                queue.running.reset();
            }
            post([this, change = job.change] { jobFinished(change); });
        }
    });
}

void GitService::jobFinished(bool change) {
    --m_queued;
    if (change)
        --m_queuedChanges;
    if (m_queued == 0) {
        ++m_busyTurn;
        setIsWorking(false);
    }
    syncBusy();
}

void GitService::operation(const NamedTexts& texts, std::function<GitOpResult()> work, GitCompletion onDone,
                           Refresh afterRefusal) {
    enqueue(
        [this, texts, work = std::move(work), onDone, afterRefusal] {
            const GitOpResult result = [&] {
                if (const auto untrusted = refuseUntrusted()) {
                    refresh(afterRefusal);
                    return *untrusted;
                }
                if (const auto refused = refuseOptionLike(texts))
                    return *refused;
                return work();
            }();
            if (onDone)
                post([onDone, result] { onDone(result); });
        },
        [onDone] {
            if (onDone)
                onDone(GitOpResult::failure(QStringLiteral("Stopped")));
        },
        true);
}

void GitService::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void GitService::checkStopped() const {
    if ((currentWork && currentWork->load()) || !m_alive->load() || BackgroundWork::ending())
        throw WorkStopped();
}

void GitService::stopBackgroundWork() {
    for (const RunningOperation& work : m_runningWork) {
        if (work.repository == m_repositoryGeneration)
            work.cancel->store(true);
    }
    m_queue->stopAll();
}

// MARK: published state

void GitService::setLastError(const std::optional<QString>& message) {
    // Whatever the source of a message, no password of a URL in it is published.
    const std::optional<QString> error =
        message ? std::optional<QString>(RemoteURL::shown(*message)) : std::nullopt;
    if (m_lastError == error)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

void GitService::setBranch(const QString& branch) {
    if (m_branch == branch)
        return;
    m_branch = branch;
    emit branchChanged();
}

void GitService::setStatus(const QList<GitFileStatus>& status) {
    // A refresh that reads back the same files keeps the old records (and their ids).
    if (sameContent(m_status, status))
        return;
    m_status = status;
    emit statusChanged();
}

void GitService::setAhead(int ahead) {
    if (m_ahead == ahead)
        return;
    m_ahead = ahead;
    emit aheadChanged();
}

void GitService::setBehind(int behind) {
    if (m_behind == behind)
        return;
    m_behind = behind;
    emit behindChanged();
}

void GitService::setIsBusy(bool busy) {
    if (m_isBusy == busy)
        return;
    m_isBusy = busy;
    emit isBusyChanged();
}

void GitService::setIsWorking(bool working) {
    if (m_isWorking == working)
        return;
    m_isWorking = working;
    emit isWorkingChanged();
}

void GitService::syncBusy() {
    setIsBusy(m_runningOperations > 0 || m_queuedChanges > 0);
    // A fetch, pull or push can hang on the network: its Stop shows at once.
    if (m_runningOperations > 0)
        setIsWorking(true);
    else if (m_queued == 0)
        setIsWorking(false);
}

void GitService::setBranches(const QList<GitBranch>& branches) {
    if (sameContent(m_branches, branches))
        return;
    m_branches = branches;
    emit branchesChanged();
}

void GitService::setRemotes(const QList<GitRemote>& remotes) {
    if (sameContent(m_remotes, remotes))
        return;
    m_remotes = remotes;
    emit remotesChanged();
}

void GitService::setStashes(const QList<GitStash>& stashes) {
    if (m_stashes == stashes)
        return;
    m_stashes = stashes;
    emit stashesChanged();
}

void GitService::setTags(const QList<GitTag>& tags) {
    if (sameContent(m_tags, tags))
        return;
    m_tags = tags;
    emit tagsChanged();
}

void GitService::setInProgress(const GitOperationInProgress& inProgress) {
    if (m_inProgress == inProgress)
        return;
    m_inProgress = inProgress;
    emit inProgressChanged();
}

// MARK: runners (worker thread)

void GitService::publishError(const QString& message) {
    post([this, message] { setLastError(message); });
}

std::optional<QString> GitService::run(const QStringList& args) {
    const std::optional<QByteArray> out = runForBytes(args);
    return out ? std::optional(QString::fromUtf8(*out)) : std::nullopt;
}

std::optional<QByteArray> GitService::runForBytes(const QStringList& args) {
    if (!m_work.repo || !workMayRunGit())
        return std::nullopt;
    GitProcessResult result = GitProcess::run(workOptions(true) + args, *m_work.repo);
    checkStopped();
    if (result.succeeded())
        return std::move(result.standardOutput);
    publishError(result.failureMessage());
    return std::nullopt;
}

GitOpResult GitService::runChange(const QStringList& args, const QString& workingFolder,
                                  StartFailure startFailure, const std::optional<QByteArray>& input,
                                  const GitProcess::Environment& environment) {
    const GitProcessResult result = GitProcess::run(args, workingFolder, input, environment);
    checkStopped();
    if (result.succeeded()) {
        post([this] { setLastError(std::nullopt); });
        return GitOpResult::success();
    }
    if (!result.started && startFailure == StartFailure::returned)
        return GitOpResult::failure(result.startError);
    const QString message = result.failureMessage();
    publishError(message);
    return GitOpResult::failure(message);
}

GitOpResult GitService::change(const QStringList& args, Refresh refreshes, StartFailure startFailure,
                               const std::optional<QByteArray>& input) {
    std::optional<GitOpResult> refused;
    if (!m_work.repo)
        refused = GitOpResult::failure(QStringLiteral("no repo open"));
    else if (!workMayRunGit())
        refused = GitOpResult::failure(untrustedMessage(*m_work.programs.cannotTurnOff));
    const GitOpResult result =
        refused ? *refused : runChange(workOptions(false) + args, *m_work.repo, startFailure, input);
    // Open files learn what may have changed under them, on the main thread.
    post([this, args] { emit workTreeWritten(args); });
    refresh(refreshes);
    return result;
}

GitOpResult GitService::refuse(const QString& message) {
    publishError(message);
    return GitOpResult::failure(message);
}

void GitService::refresh(Refresh what) {
    switch (what) {
    case Refresh::all:
        doRefreshAll();
        break;
    case Refresh::status:
        doRefreshStatus();
        break;
    case Refresh::branches:
        doRefreshBranches();
        break;
    case Refresh::remotes:
        doRefreshRemotes();
        break;
    case Refresh::stashes:
        doRefreshStashes();
        break;
    case Refresh::tags:
        doRefreshTags();
        break;
    case Refresh::aheadBehindAndBranches:
        doRefreshAheadBehind();
        doRefreshBranches();
        break;
    case Refresh::none:
        break;
    }
}

// MARK: opening

void GitService::open(const QString& folder, Reply<bool> onDone) {
    enqueue([this, folder, onDone] { doOpen(folder, onDone); },
            [onDone] {
                if (onDone)
                    onDone(false);
            },
            false);
}

void GitService::doOpen(const QString& folder, const Reply<bool>& onDone) {
    std::optional<QString> root;
    if (!folder.isEmpty()) {
        QString candidate = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        for (int level = 0; level < repositorySearchDepth; ++level) {
            if (QFileInfo::exists(candidate + QStringLiteral("/.git"))) {
                root = candidate;
                break;
            }
            const QString parent = parentFolder(candidate);
            if (parent == candidate)
                break;
            candidate = parent;
        }
    }
    if (!root) {
        m_work = {};
        post([this, onDone] {
            setRepository(std::nullopt, {});
            m_trusted = false;
            m_trustAnswered = false;
            emit trustChanged();
            clearState();
            if (onDone)
                onDone(false);
        });
        return;
    }
    // What the repository names is read here, on the worker: its configuration can make git
    // wait (a FIFO it includes) like any other git.
    const RepositoryPrograms::Assessment programs =
        RepositoryPrograms::assess(*root, m_work.repo == root ? &m_work.programs : nullptr);
    // A stop while it was read leaves the repository unread, not half read.
    checkStopped();
    m_work.repo = root;
    m_work.programs = programs;
    m_work.trusted = false; // until the answer comes: with what it names off
    m_work.status.clear();
    // The user's answer is kept in the settings, which the main thread owns: it is looked up
    // there, and then the worker reads everything with it.
    post([this, root = *root, programs, onDone] {
        setRepository(root, programs);
        const std::optional<bool> answer = rememberedTrust(root);
        m_trustAnswered = answer.has_value();
        m_trusted = answer.value_or(false);
        emit trustChanged();
        ask<bool>(
            [this, root, trusted = m_trusted] {
                if (m_work.repo != root)
                    return false;
                m_work.trusted = trusted;
                doRefreshAll();
                return true;
            },
            onDone, false);
    });
}

// MARK: trust

namespace {

// Answers are kept by a digest of the canonical path: the settings file then holds no
// folder names, and any path makes a valid key.
QString gitTrustKey(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
    return QStringLiteral("sourceControl/trustedRepositories/") +
           QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

void GitService::assessed(const QString& root, const RepositoryPrograms::Assessment& programs) {
    if (m_repoURL != root)
        return;
    const bool changed = programs.unusual != m_programs.unusual;
    m_programs = programs;
    if (!changed)
        return;
    if (!m_trusted)
        m_trustAnswered = false; // something new to answer for
    emit trustChanged();
}

std::optional<GitOpResult> GitService::refuseUntrusted() {
    if (!m_work.repo)
        return std::nullopt;
    RepositoryPrograms::Assessment fresh = RepositoryPrograms::assess(*m_work.repo, &m_work.programs);
    checkStopped();
    const bool changed = fresh.unusual != m_work.programs.unusual;
    m_work.programs = std::move(fresh);
    if (changed)
        post([this, root = *m_work.repo, programs = m_work.programs] { assessed(root, programs); });
    if (m_work.trusted || m_work.programs.isPlain())
        return std::nullopt;
    return refuse(QStringLiteral("This repository is read-only until you trust it."));
}

std::optional<bool> GitService::rememberedTrust(const QString& folder) const {
    const QString key = gitTrustKey(folder);
    if (m_trustSettings) {
        if (!m_trustSettings->contains(key))
            return std::nullopt;
        return m_trustSettings->boolean(key);
    }
    const auto kept = m_trustKeptHere.constFind(key);
    return kept == m_trustKeptHere.cend() ? std::nullopt : std::optional<bool>(*kept);
}

void GitService::rememberTrust(const QString& folder, bool trusted) {
    const QString key = gitTrustKey(folder);
    if (m_trustSettings)
        m_trustSettings->setBoolean(key, trusted);
    else
        m_trustKeptHere.insert(key, trusted);
}

void GitService::setTrusted(bool trusted, Done onDone) {
    if (!m_repoURL) {
        if (onDone)
            onDone();
        return;
    }
    rememberTrust(*m_repoURL, trusted);
    const bool changed = m_trusted != trusted;
    m_trusted = trusted;
    m_trustAnswered = true;
    emit trustChanged();
    const QString root = *m_repoURL;
    ask<bool>(
        [this, root, trusted, changed] {
            if (m_work.repo != root)
                return false;
            m_work.trusted = trusted;
            // What git shows can differ once the repository's own filters and work tree count.
            if (changed)
                doRefreshAll();
            return true;
        },
        [onDone](bool) {
            if (onDone)
                onDone();
        });
}

QStringList GitService::gitOptions(bool reading) const {
    return RepositoryPrograms::options(m_programs, m_trusted, reading);
}

QStringList GitService::workOptions(bool reading) const {
    return RepositoryPrograms::options(m_work.programs, m_work.trusted, reading);
}

bool GitService::mayRunGit() {
    if (m_trusted || !m_programs.cannotTurnOff)
        return true;
    setLastError(untrustedMessage(*m_programs.cannotTurnOff));
    return false;
}

bool GitService::workMayRunGit() {
    if (m_work.trusted || !m_work.programs.cannotTurnOff)
        return true;
    publishError(untrustedMessage(*m_work.programs.cannotTurnOff));
    return false;
}

GitProcessResult GitService::runQuestion(const QStringList& args) {
    if (!workMayRunGit()) {
        GitProcessResult refused;
        refused.startError = untrustedMessage(*m_work.programs.cannotTurnOff);
        return refused;
    }
    GitProcessResult result = GitProcess::run(workOptions(true) + args, *m_work.repo);
    checkStopped();
    return result;
}

void GitService::setRepository(const std::optional<QString>& root,
                               const RepositoryPrograms::Assessment& programs) {
    m_programs = programs;
    if (root == m_repoURL)
        return;
    m_repoURL = root;
    ++m_repositoryGeneration;
    // Work still running there goes on unseen; its result is dropped (see runAsync).
    m_runningOperations = 0;
    syncBusy();
    setLastError(std::nullopt);
    emit repositoryChanged();
}

void GitService::clearState() {
    setRepository(std::nullopt, {});
    setBranch({});
    setStatus({});
    setAhead(0);
    setBehind(0);
    setBranches({});
    setRemotes({});
    setStashes({});
    setTags({});
    setInProgress({});
}

// MARK: refreshes

namespace {

// A refresh asked for on its own: no reply but the end of the work.
template <typename Fn> std::function<bool()> refreshWork(Fn fn) {
    return [fn] {
        fn();
        return true;
    };
}

} // namespace

#define KELVO_QUEUE_REFRESH(name, body)                                                                      \
    void GitService::name(Done onDone) {                                                                     \
        ask<bool>(refreshWork([this] { body(); }), [onDone](bool) {                                          \
            if (onDone)                                                                                      \
                onDone();                                                                                    \
        });                                                                                                  \
    }

KELVO_QUEUE_REFRESH(refreshAll, doRefreshAll)
KELVO_QUEUE_REFRESH(refreshBranch, doRefreshBranch)
KELVO_QUEUE_REFRESH(refreshStatus, doRefreshStatus)
KELVO_QUEUE_REFRESH(refreshAheadBehind, doRefreshAheadBehind)
KELVO_QUEUE_REFRESH(refreshBranches, doRefreshBranches)
KELVO_QUEUE_REFRESH(refreshRemotes, doRefreshRemotes)
KELVO_QUEUE_REFRESH(refreshStashes, doRefreshStashes)
KELVO_QUEUE_REFRESH(refreshTags, doRefreshTags)

#undef KELVO_QUEUE_REFRESH

void GitService::doRefreshAll() {
    doRefreshBranch();
    doRefreshStatus();
    doRefreshAheadBehind();
    doRefreshBranches();
    doRefreshRemotes();
    doRefreshStashes();
    doRefreshTags();
}

void GitService::doRefreshBranch() {
    if (!m_work.repo) {
        post([this] { setBranch({}); });
        return;
    }
    // symbolic-ref also names an unborn branch, where "rev-parse --abbrev-ref HEAD" fails.
    const GitProcessResult result = runQuestion({QStringLiteral("symbolic-ref"), QStringLiteral("--short"),
                                                 QStringLiteral("-q"), QStringLiteral("HEAD")});
    QString branch;
    if (result.succeeded()) {
        branch = QString::fromUtf8(result.standardOutput).trimmed();
    } else if (result.started && !result.crashed && result.exitCode == 1 && result.standardError.isEmpty()) {
        branch = QStringLiteral("HEAD"); // detached: what "rev-parse --abbrev-ref HEAD" answers
    } else {
        publishError(result.failureMessage());
    }
    post([this, branch] { setBranch(branch); });
}

void GitService::doRefreshStatus() {
    // Read first, so that whoever follows the status sees the operation that goes with it.
    const GitOperationInProgress inProgress =
        m_work.repo ? GitHead::operationInProgress(*m_work.repo) : GitOperationInProgress();
    // Read as bytes: paths are matched by the bytes git prints, not by their lossy text.
    const std::optional<QByteArray> out =
        runForBytes({QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z")});
    m_work.status = out ? GitOutput::parseStatus(QByteArrayView(*out)) : QList<GitFileStatus>();
    post([this, inProgress, status = m_work.status] {
        setInProgress(inProgress);
        setStatus(status);
    });
}

void GitService::doRefreshAheadBehind() {
    const auto setCounts = [this](int ahead, int behind) {
        post([this, ahead, behind] {
            setAhead(ahead);
            setBehind(behind);
        });
    };
    // A branch without an upstream (or a detached or unborn HEAD) is 0 and 0, not an error.
    const std::optional<QString> refs =
        run({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(HEAD)%00%(upstream)"),
             QStringLiteral("refs/heads")});
    const QString upstream = refs ? GitOutput::currentUpstream(*refs) : QString();
    if (upstream.isEmpty() || upstream.startsWith(u'-')) {
        setCounts(0, 0);
        return;
    }
    // --ignore-missing: an upstream that is gone from the remote counts as none.
    const std::optional<QString> out =
        run({QStringLiteral("rev-list"), QStringLiteral("--left-right"), QStringLiteral("--count"),
             QStringLiteral("--ignore-missing"), GitArguments::endOfOptions,
             upstream + QStringLiteral("...HEAD"), QStringLiteral("--")});
    if (!out) {
        setCounts(0, 0);
        return;
    }
    if (const auto counts = GitOutput::parseAheadBehind(*out)) {
        post([this, counts = *counts] {
            setBehind(counts.behind);
            setAhead(counts.ahead);
        });
    }
}

void GitService::doRefreshBranches() {
    const std::optional<QString> local =
        run({QStringLiteral("for-each-ref"),
             QStringLiteral("--format=%(refname:short)%00%(HEAD)%00%(upstream:short)"),
             QStringLiteral("refs/heads")});
    if (!local) {
        post([this] { setBranches({}); });
        return;
    }
    QList<GitBranch> branches = GitOutput::parseLocalBranches(*local);
    const std::optional<QString> remote =
        run({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)"),
             QStringLiteral("refs/remotes")});
    if (remote)
        branches.append(GitOutput::parseRemoteBranches(*remote));
    post([this, branches] { setBranches(branches); });
}

void GitService::doRefreshRemotes() {
    const std::optional<QString> out = run({QStringLiteral("remote"), QStringLiteral("-v")});
    post([this, remotes = out ? GitOutput::parseRemotes(*out) : QList<GitRemote>()] { setRemotes(remotes); });
}

void GitService::doRefreshStashes() {
    const std::optional<QString> out =
        run({QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("--pretty=format:%gd%x1f%s")});
    post([this, stashes = out ? GitOutput::parseStashes(*out) : QList<GitStash>()] { setStashes(stashes); });
}

void GitService::doRefreshTags() {
    const std::optional<QString> out =
        run({QStringLiteral("for-each-ref"),
             QStringLiteral("--format=%(refname:short)%00%(objecttype)%00%(*objectname)%00%(objectname)%00%("
                            "contents:subject)"),
             QStringLiteral("refs/tags")});
    post([this, tags = out ? GitOutput::parseTags(*out) : QList<GitTag>()] { setTags(tags); });
}

// MARK: questions

void GitService::diff(const QString& file, bool staged, Reply<QString> onDone) {
    ask<QString>(
        [this, file, staged] {
            return run(GitArguments::fileDiff(file, staged,
                                              DiffSource::renameSource(m_work.status, file, staged)))
                .value_or(QString());
        },
        std::move(onDone));
}

void GitService::log(int limit, Reply<QList<GitCommit>> onDone) {
    ask<QList<GitCommit>>(
        [this, limit]() -> QList<GitCommit> {
            if (!m_work.repo)
                return {};
            const GitProcessResult result = runQuestion(
                {QStringLiteral("log"), QStringLiteral("-n"), QString::number(limit),
                 QStringLiteral("--date=short"), QStringLiteral("--pretty=format:%H%x1f%an%x1f%ad%x1f%s")});
            if (result.succeeded())
                return GitOutput::parseLog(QString::fromUtf8(result.standardOutput));
            // A branch without commits has no history yet; that is no failure to report.
            const GitProcessResult head = runQuestion({QStringLiteral("rev-parse"), QStringLiteral("-q"),
                                                       QStringLiteral("--verify"), QStringLiteral("HEAD")});
            const bool unborn = head.started && !head.crashed && head.exitCode == 1;
            if (!unborn)
                publishError(result.failureMessage());
            return {};
        },
        std::move(onDone));
}

void GitService::showCommit(const QString& sha, Reply<QString> onDone) {
    ask<QString>(
        [this, sha]() -> QString {
            if (const auto refusal = GitArguments::refuseOptionLike(sha, QStringLiteral("commit"))) {
                refuse(*refusal);
                return {};
            }
            return run(GitArguments::showCommit(sha)).value_or(QString());
        },
        std::move(onDone));
}

QList<GitFileStatus> GitService::conflictedFiles() const {
    QList<GitFileStatus> conflicted;
    for (const GitFileStatus& entry : m_status) {
        if (entry.isConflicted())
            conflicted.append(entry);
    }
    return conflicted;
}
