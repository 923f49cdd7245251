#pragma once

#include "GitRecords.h"

#include <QString>
#include <QStringList>
#include <optional>

// Reads the checked-out branch of a folder straight from its repository files, without
// running git: cheap enough for a status line, and safe on any file system entry.
namespace GitHead {

// The branch named by `<folder>/.git/HEAD` (a `.git` file's "gitdir: " is followed). A
// detached head of 40 or 64 hex digits gives its first 7; anything else gives none.
std::optional<QString> branch(const QString& folder);

// Whether HEAD of the repository of `folder` names a branch (also one without commits); false
// for a detached HEAD (as while a rebase is stopped) and when HEAD cannot be read.
bool onBranch(const QString& folder);

// The repository folder of `folder`: `.git` itself, or where a `.git` file points.
std::optional<QString> gitDirectory(const QString& folder);

// The merge or rebase in progress in the repository of `folder`, read from the files git
// leaves while one waits: MERGE_HEAD, or the rebase-merge or rebase-apply folder (not one
// of a mailbox being applied).
GitOperationInProgress operationInProgress(const QString& folder);

// What to watch so that a change of branch is noticed: the folder, the repository
// folder and its HEAD file, as far as they exist.
QStringList watchedPaths(const QString& folder);

// How many HEAD files have been read in this process (for checks that typing reads none).
int headReads();

} // namespace GitHead
