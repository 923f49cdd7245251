#pragma once

#include "GitRecords.h"
#include "Style/SystemColors.h"

#include <QList>
#include <QString>

// The decisions of the source-control panel that need no window: what the header says,
// when Commit may run, how a row marks its file and where a first push goes.
namespace SourceControlRules {

// The branch name, or "—" while there is none.
QString branchTitle(const QString& branch);
// "↑N ↓M", or empty when both counts are 0.
QString aheadBehindText(int ahead, int behind);

// Commit needs a message that is not blank and something staged; Amend may always run
// (an empty message keeps the last commit's).
bool canCommit(bool amend, const QString& message, const QList<GitFileStatus>& status);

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
