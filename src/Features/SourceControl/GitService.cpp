#include "GitService.h"

#include "DiffSource.h"
#include "GitArguments.h"
#include "GitOutputParser.h"
#include "Services/UserDefaults.h"
#include "Trust/RepositoryLocation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

namespace {

// How long git works before the panel shows its busy state and Stop.
constexpr int lastingMilliseconds = 300;

} // namespace

// MARK: the queue

GitService::GitService(QObject* parent)
    : QObject(parent), m_work(std::make_unique<GitWork>(*this, m_alive)),
      m_queue(std::make_unique<GitJobQueue>(
          [this](std::function<void()> fn) {
              QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
          },
          [this](bool change) { jobFinished(change); })) {}

GitService::~GitService() {
    m_alive->store(false);
    // Background git ends with the service rather than outliving the window.
    for (const RunningOperation& work : m_runningWork)
        work.cancel->store(true);
    // The git the queue runs ends within its grace: the wait is short.
    m_queue.reset();
}

QString GitService::notHereMessage() {
    return QStringLiteral("Nothing was done: the repository it was asked about is no longer open.");
}

void GitService::enqueue(std::function<void(GitWork&)> work, std::function<void()> stopped, bool change,
                         Bound bound, std::function<void()> elsewhere) {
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
    // The worker opens repositories in the order asked, so it can be in another one than this
    // thread shows by the time the job runs (an open asked before it, not yet published). While
    // none is open here, the job runs in the one being opened.
    const std::optional<QString> askedIn = bound == Bound::toOpenRepository ? m_repoURL : std::nullopt;
    if (!elsewhere)
        elsewhere = stopped;
    m_queue->push(
        {[worker = m_work.get(), work = std::move(work), askedIn, elsewhere = std::move(elsewhere)] {
             worker->checkStopped();
             if (askedIn && worker->repo() != askedIn) {
                 if (elsewhere)
                     worker->post(elsewhere);
                 return;
             }
             work(*worker);
         },
         std::move(stopped), change});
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

void GitService::operation(const NamedTexts& texts, std::function<GitOpResult(GitWork&)> work,
                           GitCompletion onDone, Refresh afterRefusal) {
    enqueue(
        [texts, work = std::move(work), onDone, afterRefusal](GitWork& worker) {
            const GitOpResult result = [&] {
                if (const auto untrusted = worker.refuseUntrusted()) {
                    worker.refresh(afterRefusal);
                    return *untrusted;
                }
                if (const auto refused = worker.refuseOptionLike(texts))
                    return *refused;
                return work(worker);
            }();
            if (onDone)
                worker.post([onDone, result] { onDone(result); });
        },
        [onDone] {
            if (onDone)
                onDone(GitOpResult::failure(QStringLiteral("Stopped")));
        },
        true, Bound::toOpenRepository,
        [this, onDone] {
            setLastError(notHereMessage());
            if (onDone)
                onDone(GitOpResult::failure(notHereMessage()));
        });
}

void GitService::stopBackgroundWork() {
    // Every git the service started, also one of a repository open before that has not ended yet.
    for (const RunningOperation& work : m_runningWork)
        work.cancel->store(true);
    m_queue->stopAll();
}

// MARK: opening

void GitService::open(const QString& folder, Reply<bool> onDone) {
    // The answers are kept in the settings, which the main thread owns: those of every folder
    // the repository can be found in go with the job, so its trust is known from the start.
    QHash<QString, bool> answers;
    for (const QString& candidate : RepositoryPrograms::searchedFolders(folder)) {
        if (const std::optional<bool> answer = rememberedTrust(candidate))
            answers.insert(candidate, *answer);
    }
    enqueue(
        [this, folder, answers, onDone](GitWork& worker) {
            const GitWork::Opened found = worker.openRepository(folder, answers);
            worker.post([this, found] { opened(found); });
            if (!found.root.isEmpty())
                worker.doRefreshAll();
            if (onDone)
                worker.post([onDone, open = !found.root.isEmpty()] { onDone(open); });
        },
        [onDone] {
            if (onDone)
                onDone(false);
        },
        false, Bound::no);
}

void GitService::opened(const GitWork::Opened& found) {
    m_canInitialize = found.canInitialize;
    m_noRepositoryReason = found.why;
    if (found.root.isEmpty()) {
        setRepository(std::nullopt, {});
        m_trusted = false;
        m_trustAnswered = false;
        emit trustChanged();
        clearState();
        return;
    }
    setRepository(found.root, found.programs);
    m_trustAnswered = found.answered;
    m_trusted = found.trusted;
    emit trustChanged();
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
        [root, trusted, changed](GitWork& worker) {
            if (!worker.setTrusted(root, trusted))
                return false;
            // What git shows can differ once the repository's own filters and work tree count.
            if (changed)
                worker.doRefreshAll();
            return true;
        },
        [onDone](bool) {
            if (onDone)
                onDone();
        });
}

QStringList GitService::gitOptions(bool reading) const {
    return RepositoryPrograms::options(m_programs, reading);
}

bool GitService::mayRunGit() const {
    return m_repoURL && !m_programs.gitDir.isEmpty() && (m_trusted || m_programs.isPlain());
}

void GitService::setRepository(const std::optional<QString>& root,
                               const RepositoryPrograms::Assessment& programs) {
    m_programs = programs;
    if (root == m_repoURL)
        return;
    m_repoURL = root;
    ++m_repositoryGeneration;
    // The fetches, pulls and pushes of the repository before end with it. Each stays busy until
    // its git has ended; what it reports is dropped (see runAsync).
    for (const RunningOperation& work : m_runningWork) {
        if (work.counts)
            work.cancel->store(true);
    }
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
template <typename Fn> std::function<bool(GitWork&)> refreshWork(Fn fn) {
    return [fn](GitWork& worker) {
        fn(worker);
        return true;
    };
}

} // namespace

#define KELVO_QUEUE_REFRESH(name, body)                                                                      \
    void GitService::name(Done onDone) {                                                                     \
        ask<bool>(refreshWork([](GitWork& worker) { worker.body(); }), [onDone](bool) {                      \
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

// MARK: questions

void GitService::diff(const QString& file, bool staged, Reply<QString> onDone) {
    ask<QString>(
        [file, staged](GitWork& worker) {
            return worker
                .run(GitArguments::fileDiff(file, staged,
                                            DiffSource::renameSource(worker.status(), file, staged)))
                .value_or(QString());
        },
        std::move(onDone));
}

void GitService::log(int limit, Reply<QList<GitCommit>> onDone) {
    ask<QList<GitCommit>>(
        [limit](GitWork& worker) -> QList<GitCommit> {
            if (!worker.repo() || !worker.workMayRunGit())
                return {};
            const GitProcessResult result = worker.runQuestion(
                {QStringLiteral("log"), QStringLiteral("-n"), QString::number(limit),
                 QStringLiteral("--date=short"), QStringLiteral("--pretty=format:%H%x1f%an%x1f%ad%x1f%s")});
            if (result.succeeded())
                return GitOutput::parseLog(QString::fromUtf8(result.standardOutput));
            // A branch without commits has no history yet; that is no failure to report.
            const GitProcessResult head =
                worker.runQuestion({QStringLiteral("rev-parse"), QStringLiteral("-q"),
                                    QStringLiteral("--verify"), QStringLiteral("HEAD")});
            const bool unborn = head.started && !head.crashed && head.exitCode == 1;
            if (!unborn)
                worker.publishError(result.failureMessage());
            return {};
        },
        std::move(onDone));
}

void GitService::showCommit(const QString& sha, Reply<QString> onDone) {
    ask<QString>(
        [sha](GitWork& worker) -> QString {
            if (const auto refusal = GitArguments::refuseOptionLike(sha, QStringLiteral("commit"))) {
                worker.refuse(*refusal);
                return {};
            }
            return worker.run(GitArguments::showCommit(sha)).value_or(QString());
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
