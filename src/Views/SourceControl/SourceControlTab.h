#pragma once

#include <QList>
#include <QString>
#include <optional>

class GitService;

// The tabs of the source-control panel, in the order of its tab strip.
enum class SourceControlTab { changes, history, branches, stashes, tags, remotes };

namespace SourceControlTabs {

QList<SourceControlTab> all();
// The case name ("changes", "history", ...).
QString rawValue(SourceControlTab tab);
// Exactly the six case names; none for any other text.
std::optional<SourceControlTab> fromRawValue(const QString& raw);
QString title(SourceControlTab tab);
QString symbol(SourceControlTab tab);
// The count a tab's badge shows: changed files, local branches, stashes, tags or remotes;
// none for History, which never has a badge. A count of 0 shows no badge.
std::optional<int> badgeCount(SourceControlTab tab, const GitService& git);
// Whether the tab can show a badge (every tab but History).
bool hasBadge(SourceControlTab tab);

} // namespace SourceControlTabs
