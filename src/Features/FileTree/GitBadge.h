#pragma once

#include "Features/SourceControl/GitRecords.h"
#include "Style/SystemColors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The one-letter git mark of a file-tree row.
struct GitBadge {
    QString text;
    SystemColor color = SystemColor::yellow;
    bool operator==(const GitBadge&) const = default;
};

// The mark of the entry whose absolute path has the bytes `itemPath`, given the open
// repository's root and its status list. None without a repository, outside it, for the
// root itself, and for entries the status does not name. Entries are matched by their
// paths' bytes (GitFileStatus::pathBytes), so two names that show alike ("caf\xE9" that
// is not UTF-8 and "caf\uFFFD") never share a mark. A folder sums up the entries below it:
// "!" when any is unmerged, else "U" when any is untracked, else "M".
std::optional<GitBadge> gitBadge(const std::optional<QString>& repoURL, const QList<GitFileStatus>& status,
                                 const QByteArray& itemPath, bool isDirectory);

// The mark of one status entry's change (unmerged first, then the work-tree side, then
// the index side).
std::optional<GitBadge> gitBadge(const GitFileStatus& entry);
