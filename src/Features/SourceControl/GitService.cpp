#include "GitService.h"
#include "Features/SourceControl/RemoteURL.h"

#include "DiffSource.h"
#include "GitArguments.h"
#include "GitHead.h"
#include "GitOutputParser.h"
#include "GitProcess.h"
#include "Services/UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace {

// How many folders open() looks at: the given one and up to nine above it.
constexpr int repositorySearchDepth = 10;

QString parentFolder(const QString& folder) {
    const qsizetype slash = folder.lastIndexOf(u'/');
    if (slash <= 0)
        return QStringLiteral("/");
    return folder.left(slash);
}

} // namespace

GitService::GitService(QObject* parent) : QObject(parent) {}

GitService::~GitService() {
    m_alive->store(false);
    // Background git ends with the service rather than outliving the window.
    for (const RunningOperation& work : m_runningWork)
        work.cancel->store(true);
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

// MARK: runners

void GitService::publishError(const QString& message) {
    // A message about a repository that is no longer open would be read as one about this one.
    const quint64 generation = m_repositoryGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, message, generation] {
            if (generation == m_repositoryGeneration)
                setLastError(message);
        },
        Qt::QueuedConnection);
}

std::optional<QString> GitService::run(const QStringList& args) {
    const std::optional<QByteArray> out = runForBytes(args);
    return out ? std::optional(QString::fromUtf8(*out)) : std::nullopt;
}

std::optional<QByteArray> GitService::runForBytes(const QStringList& args) {
    if (!m_repoURL || !mayRunGit())
        return std::nullopt;
    GitProcessResult result = GitProcess::run(gitOptions(true) + args, *m_repoURL);
    if (result.succeeded())
        return std::move(result.standardOutput);
    publishError(result.failureMessage());
    return std::nullopt;
}

GitOpResult GitService::runChange(const QStringList& args, const QString& workingFolder,
                                  StartFailure startFailure, const std::optional<QByteArray>& input,
                                  const GitProcess::Environment& environment) {
    const GitProcessResult result = GitProcess::run(args, workingFolder, input, environment);
    if (result.succeeded()) {
        setLastError(std::nullopt);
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
    const GitOpResult result = !m_repoURL ? GitOpResult::failure(QStringLiteral("no repo open"))
                               : !mayRunGit()
                                   ? GitOpResult::failure(m_lastError.value_or(QString()))
                                   : runChange(gitOptions(false) + args, *m_repoURL, startFailure, input);
    emit workTreeWritten(args);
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
        refreshAll();
        break;
    case Refresh::status:
        refreshStatus();
        break;
    case Refresh::branches:
        refreshBranches();
        break;
    case Refresh::remotes:
        refreshRemotes();
        break;
    case Refresh::stashes:
        refreshStashes();
        break;
    case Refresh::tags:
        refreshTags();
        break;
    case Refresh::aheadBehindAndBranches:
        refreshAheadBehind();
        refreshBranches();
        break;
    case Refresh::none:
        break;
    }
}

// MARK: opening

bool GitService::open(const QString& folder) {
    if (!folder.isEmpty()) {
        QString candidate = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        for (int level = 0; level < repositorySearchDepth; ++level) {
            if (QFileInfo::exists(candidate + QStringLiteral("/.git"))) {
                setRepository(candidate);
                assessRepository(true);
                refreshAll();
                return true;
            }
            const QString parent = parentFolder(candidate);
            if (parent == candidate)
                break;
            candidate = parent;
        }
    }
    m_programs = {};
    m_trusted = false;
    m_trustAnswered = false;
    emit trustChanged();
    clearState();
    return false;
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

void GitService::assessRepository(bool reloadAnswer) {
    RepositoryPrograms::Assessment fresh = RepositoryPrograms::assess(*m_repoURL, &m_programs);
    const bool changed = reloadAnswer || fresh.unusual != m_programs.unusual;
    m_programs = std::move(fresh);
    if (reloadAnswer) {
        const std::optional<bool> answer = rememberedTrust(*m_repoURL);
        m_trustAnswered = answer.has_value();
        m_trusted = answer.value_or(false);
    } else if (changed && !m_trusted) {
        m_trustAnswered = false; // something new to answer for
    }
    if (changed)
        emit trustChanged();
}

std::optional<GitOpResult> GitService::refuseUntrusted() {
    if (!m_repoURL)
        return std::nullopt;
    assessRepository(false);
    if (!isReadOnly())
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

void GitService::setTrusted(bool trusted) {
    if (!m_repoURL)
        return;
    rememberTrust(*m_repoURL, trusted);
    const bool changed = m_trusted != trusted;
    m_trusted = trusted;
    m_trustAnswered = true;
    emit trustChanged();
    // What git shows can differ once the repository's own filters and work tree count.
    if (changed)
        refreshAll();
}

QStringList GitService::gitOptions(bool reading) const {
    return RepositoryPrograms::options(m_programs, m_trusted, reading);
}

bool GitService::mayRunGit() {
    if (m_trusted || !m_programs.cannotTurnOff)
        return true;
    setLastError(QStringLiteral("git does not run in this repository until you trust it: %1.")
                     .arg(*m_programs.cannotTurnOff));
    return false;
}

GitProcessResult GitService::runQuestion(const QStringList& args) {
    if (!mayRunGit()) {
        GitProcessResult refused;
        refused.startError = m_lastError.value_or(QString());
        return refused;
    }
    return GitProcess::run(gitOptions(true) + args, *m_repoURL);
}

void GitService::setRepository(const std::optional<QString>& root) {
    if (root == m_repoURL)
        return;
    m_repoURL = root;
    ++m_repositoryGeneration;
    // Work still running there goes on unseen; its result is dropped (see runAsync).
    m_runningOperations = 0;
    setIsBusy(false);
    setLastError(std::nullopt);
    emit repositoryChanged();
}

void GitService::clearState() {
    setRepository(std::nullopt);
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

void GitService::refreshAll() {
    refreshBranch();
    refreshStatus();
    refreshAheadBehind();
    refreshBranches();
    refreshRemotes();
    refreshStashes();
    refreshTags();
}

void GitService::refreshBranch() {
    if (!m_repoURL) {
        setBranch({});
        return;
    }
    // symbolic-ref also names an unborn branch, where "rev-parse --abbrev-ref HEAD" fails.
    const GitProcessResult result = runQuestion({QStringLiteral("symbolic-ref"), QStringLiteral("--short"),
                                                 QStringLiteral("-q"), QStringLiteral("HEAD")});
    if (result.succeeded()) {
        setBranch(QString::fromUtf8(result.standardOutput).trimmed());
    } else if (result.started && !result.crashed && result.exitCode == 1 && result.standardError.isEmpty()) {
        setBranch(QStringLiteral("HEAD")); // detached: what "rev-parse --abbrev-ref HEAD" answers
    } else {
        publishError(result.failureMessage());
        setBranch({});
    }
}

void GitService::refreshStatus() {
    // Read first, so that whoever follows the status sees the operation that goes with it.
    setInProgress(m_repoURL ? GitHead::operationInProgress(*m_repoURL) : GitOperationInProgress());
    // Read as bytes: paths are matched by the bytes git prints, not by their lossy text.
    const std::optional<QByteArray> out =
        runForBytes({QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z")});
    setStatus(out ? GitOutput::parseStatus(QByteArrayView(*out)) : QList<GitFileStatus>());
}

void GitService::refreshAheadBehind() {
    const auto setZero = [this] {
        setAhead(0);
        setBehind(0);
    };
    // A branch without an upstream (or a detached or unborn HEAD) is 0 and 0, not an error.
    const std::optional<QString> refs =
        run({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(HEAD)%00%(upstream)"),
             QStringLiteral("refs/heads")});
    const QString upstream = refs ? GitOutput::currentUpstream(*refs) : QString();
    if (upstream.isEmpty() || upstream.startsWith(u'-')) {
        setZero();
        return;
    }
    // --ignore-missing: an upstream that is gone from the remote counts as none.
    const std::optional<QString> out =
        run({QStringLiteral("rev-list"), QStringLiteral("--left-right"), QStringLiteral("--count"),
             QStringLiteral("--ignore-missing"), GitArguments::endOfOptions,
             upstream + QStringLiteral("...HEAD"), QStringLiteral("--")});
    if (!out) {
        setZero();
        return;
    }
    if (const auto counts = GitOutput::parseAheadBehind(*out)) {
        setBehind(counts->behind);
        setAhead(counts->ahead);
    }
}

void GitService::refreshBranches() {
    const std::optional<QString> local =
        run({QStringLiteral("for-each-ref"),
             QStringLiteral("--format=%(refname:short)%00%(HEAD)%00%(upstream:short)"),
             QStringLiteral("refs/heads")});
    if (!local) {
        setBranches({});
        return;
    }
    QList<GitBranch> branches = GitOutput::parseLocalBranches(*local);
    const std::optional<QString> remote =
        run({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)"),
             QStringLiteral("refs/remotes")});
    if (remote)
        branches.append(GitOutput::parseRemoteBranches(*remote));
    setBranches(branches);
}

void GitService::refreshRemotes() {
    const std::optional<QString> out = run({QStringLiteral("remote"), QStringLiteral("-v")});
    setRemotes(out ? GitOutput::parseRemotes(*out) : QList<GitRemote>());
}

void GitService::refreshStashes() {
    const std::optional<QString> out =
        run({QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("--pretty=format:%gd%x1f%s")});
    setStashes(out ? GitOutput::parseStashes(*out) : QList<GitStash>());
}

void GitService::refreshTags() {
    const std::optional<QString> out =
        run({QStringLiteral("for-each-ref"),
             QStringLiteral("--format=%(refname:short)%00%(objecttype)%00%(*objectname)%00%(objectname)%00%("
                            "contents:subject)"),
             QStringLiteral("refs/tags")});
    setTags(out ? GitOutput::parseTags(*out) : QList<GitTag>());
}

// MARK: questions

QString GitService::diff(const QString& file, bool staged) {
    return run(GitArguments::fileDiff(file, staged, DiffSource::renameSource(m_status, file, staged)))
        .value_or(QString());
}

QList<GitCommit> GitService::log(int limit) {
    if (!m_repoURL)
        return {};
    const GitProcessResult result = runQuestion({QStringLiteral("log"), QStringLiteral("-n"),
                                                 QString::number(limit), QStringLiteral("--date=short"),
                                                 QStringLiteral("--pretty=format:%H%x1f%an%x1f%ad%x1f%s")});
    if (result.succeeded())
        return GitOutput::parseLog(QString::fromUtf8(result.standardOutput));
    // A branch without commits has no history yet; that is no failure to report.
    const GitProcessResult head = runQuestion({QStringLiteral("rev-parse"), QStringLiteral("-q"),
                                               QStringLiteral("--verify"), QStringLiteral("HEAD")});
    const bool unborn = head.started && !head.crashed && head.exitCode == 1;
    if (!unborn)
        publishError(result.failureMessage());
    return {};
}

QString GitService::showCommit(const QString& sha) {
    if (const auto refusal = GitArguments::refuseOptionLike(sha, QStringLiteral("commit"))) {
        refuse(*refusal);
        return {};
    }
    return run(GitArguments::showCommit(sha)).value_or(QString());
}

QList<GitFileStatus> GitService::conflictedFiles() const {
    QList<GitFileStatus> conflicted;
    for (const GitFileStatus& entry : m_status) {
        if (entry.isConflicted())
            conflicted.append(entry);
    }
    return conflicted;
}
