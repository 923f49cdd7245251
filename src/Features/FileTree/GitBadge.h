#pragma once

#include "Features/SourceControl/GitRecords.h"
#include "Style/SystemColors.h"

#include <QList>
#include <QString>
#include <optional>

// The one-letter git mark of a file-tree row.
struct GitBadge {
    QString text;
    SystemColor color = SystemColor::yellow;
    bool operator==(const GitBadge&) const = default;
};

// The mark of the entry at `itemPath` (absolute) given the open repository's root and its
// status list. None without a repository, outside it, for the root itself, and for
// entries the status does not name. A folder sums up the entries below it: "!" when
// any is unmerged, else "U" when any is untracked, else "M".
std::optional<GitBadge> gitBadge(const std::optional<QString>& repoURL, const QList<GitFileStatus>& status,
                                 const QString& itemPath, bool isDirectory);

// The mark of one status entry's change (unmerged first, then the work-tree side, then
// the index side).
std::optional<GitBadge> gitBadge(const GitFileStatus& entry);
