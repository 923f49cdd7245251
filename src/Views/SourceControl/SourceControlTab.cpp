/*
 * Lists the panel's six tabs in a fixed order and maps each one to its stored raw value, its
 * title, its symbol name and its badge. fromRawValue reverses rawValue by searching all(), so a
 * tab missing from all() could not be read back. badgeCount reads the current counts from the git
 * service each time it is called.
 */
#include "SourceControlTab.h"

#include "Features/SourceControl/GitService.h"

#include <algorithm>

namespace SourceControlTabs {

// This order is the order used by fromRawValue's search.
QList<SourceControlTab> all() {
    return {SourceControlTab::changes, SourceControlTab::history, SourceControlTab::branches,
            SourceControlTab::stashes, SourceControlTab::tags,    SourceControlTab::remotes};
}

QString rawValue(SourceControlTab tab) {
    switch (tab) {
    case SourceControlTab::changes:
        return QStringLiteral("changes");
    case SourceControlTab::history:
        return QStringLiteral("history");
    case SourceControlTab::branches:
        return QStringLiteral("branches");
    case SourceControlTab::stashes:
        return QStringLiteral("stashes");
    case SourceControlTab::tags:
        return QStringLiteral("tags");
    case SourceControlTab::remotes:
        return QStringLiteral("remotes");
    }
    // Reached only by a value outside the enumerators. The result is then an empty string, which
    // fromRawValue matches to no tab.
    return {};
}

std::optional<SourceControlTab> fromRawValue(const QString& raw) {
    // A linear, case-sensitive search: "tags" gives tags, but "Tags" and unknown strings give
    // nullopt.
    for (SourceControlTab tab : all()) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

QString title(SourceControlTab tab) {
    switch (tab) {
    case SourceControlTab::changes:
        return QStringLiteral("Changes");
    case SourceControlTab::history:
        return QStringLiteral("History");
    case SourceControlTab::branches:
        return QStringLiteral("Branches");
    case SourceControlTab::stashes:
        return QStringLiteral("Stashes");
    case SourceControlTab::tags:
        return QStringLiteral("Tags");
    case SourceControlTab::remotes:
        return QStringLiteral("Remotes");
    }
    // An empty title for a value outside the enumerators.
    return {};
}

QString symbol(SourceControlTab tab) {
    switch (tab) {
    case SourceControlTab::changes:
        return QStringLiteral("doc.text");
    case SourceControlTab::history:
        return QStringLiteral("clock");
    case SourceControlTab::branches:
        return QStringLiteral("arrow.triangle.branch");
    case SourceControlTab::stashes:
        return QStringLiteral("tray.full");
    case SourceControlTab::tags:
        return QStringLiteral("tag");
    case SourceControlTab::remotes:
        return QStringLiteral("network");
    }
    // An empty symbol name for a value outside the enumerators.
    return {};
}

bool hasBadge(SourceControlTab tab) {
    // Every tab but History shows a badge, which matches badgeCount returning nullopt only for
    // History.
    return tab != SourceControlTab::history;
}

std::optional<int> badgeCount(SourceControlTab tab, const GitService& git) {
    switch (tab) {
    case SourceControlTab::changes:
        // The number of entries the git service reports in its status.
        return int(git.status().size());
    case SourceControlTab::history:
        return std::nullopt;
    case SourceControlTab::branches:
        // Only local branches are counted: remote-tracking ones are left out, so 3 local and 5
        // remote give a badge of 3.
        return int(std::count_if(git.branches().cbegin(), git.branches().cend(),
                                 [](const GitBranch& b) { return !b.isRemote; }));
    case SourceControlTab::stashes:
        return int(git.stashes().size());
    case SourceControlTab::tags:
        return int(git.tags().size());
    case SourceControlTab::remotes:
        return int(git.remotes().size());
    }
    // Reached only by a value outside the enumerators, which gets no badge.
    return std::nullopt;
}

} // namespace SourceControlTabs
