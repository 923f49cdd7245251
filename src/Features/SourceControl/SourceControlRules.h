#pragma once

#include "GitRecords.h"
#include "Style/SystemColors.h"

#include <QList>
#include <QString>

// The decisions of the source-control panel that need no window: what the header says,
// when Commit may run, how a row marks its file and where a first push goes.
namespace SourceControlRules {

// The branch name, or "—" while there is none. While a rebase is in progress HEAD is
// detached, so the header says what is going on: "Rebasing main".
QString branchTitle(const QString& branch);
QString branchTitle(const QString& branch, const GitOperationInProgress& inProgress);

// The header's warning mark: shown while files are conflicted or a merge or rebase waits,
// with a tooltip that says which; empty while there is nothing to warn about.
QString warningToolTip(const GitOperationInProgress& inProgress, qsizetype conflicted);

// The bar under the Changes lists while something needs finishing: the conflicts, or the
// merge or rebase in progress (also once its conflicts are staged, until it is committed,
// continued or aborted). A conflict left by applying a stash has nothing to abort.
struct ConflictBar {
    bool shown = false;
    QString text;                // "2 conflicted", "Merge in progress", "Rebase in progress"
    QString abortLabel;          // "Abort Merge", "Abort Rebase", or empty: no button
    bool offersContinue = false; // "Continue Rebase" is shown
    bool canContinue = false;    // ... and enabled: no conflicted file is left
    bool operator==(const ConflictBar&) const = default;
};
ConflictBar conflictBar(const GitOperationInProgress& inProgress, qsizetype conflicted);

// Why Commit cannot run while a rebase is in progress (a commit there would land on the
// detached HEAD and be left behind); empty when it may.
QString commitBlockedReason(const GitOperationInProgress& inProgress);
// "↑N ↓M", or empty when both counts are 0.
QString aheadBehindText(int ahead, int behind);

// The one line of a git message that the error line shows: the first line that says what went
// wrong ("fatal:", then "error:", then "CONFLICT", then "could not apply"), since git often
// starts with progress ("From <url>", "Auto-merging f"). A message without such a line is
// shown whole, its lines joined by blanks.
QString errorHeadline(const QString& message);

// Commit needs a message that is not blank and something staged; Amend may always run
// (an empty message keeps the last commit's). Neither runs while a rebase is in progress.
bool canCommit(bool amend, const QString& message, const QList<GitFileStatus>& status);
bool canCommit(bool amend, const QString& message, const QList<GitFileStatus>& status,
               const GitOperationInProgress& inProgress);

// Whether the current branch has no upstream yet, so that a push must set one: false
// without a branch name or without any remote. A name that matches no local branch
// counts as a branch without upstream.
bool upstreamMissingForCurrent(const QString& branch, const QList<GitBranch>& branches,
                               const QList<GitRemote>& remotes);
// Where a first push sets the upstream: "origin" when it exists, else the first remote
// listed; empty without remotes.
QString upstreamRemote(const QList<GitRemote>& remotes);

// A status row's letter and its colour: the working-tree change when there is one, else
// the staged change; a middle dot in yellow for neither.
struct StatusMark {
    QString letter;
    SystemColor color;
    bool operator==(const StatusMark&) const = default;
};
StatusMark statusMark(const GitFileStatus& entry);
// The letter and colour of one kind of change ("M" yellow, "A" green, "!" orange, ...).
StatusMark changeMark(GitFileChange change);

// The last component of a "/" separated path; a folder keeps its trailing slash.
QString fileName(const QString& path);

} // namespace SourceControlRules
