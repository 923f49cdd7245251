// The state GitService publishes, on the main thread: each setter emits its change signal only
// on a real change. The worker's results reach these through posts (see GitWork).
#include "GitService.h"
#include "RemoteURL.h"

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
