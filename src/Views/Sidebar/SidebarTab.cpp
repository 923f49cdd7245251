/*
 * Maps each sidebar tab to its title and its symbol name, and gives the one order of tabs that the
 * button strip and its button lookup both follow.
 */
#include "SidebarTab.h"

namespace SidebarTabs {

QList<SidebarTab> allCases() {
    return {SidebarTab::files, SidebarTab::search, SidebarTab::sourceControl, SidebarTab::extensions};
}

QString title(SidebarTab tab) {
    switch (tab) {
    case SidebarTab::files:
        // The files tab is titled Explorer; titles also end up in the buttons' object names.
        return QStringLiteral("Explorer");
    case SidebarTab::search:
        return QStringLiteral("Search");
    case SidebarTab::sourceControl:
        return QStringLiteral("Source Control");
    case SidebarTab::extensions:
        return QStringLiteral("Extensions");
    }
    // Reached only for a value outside the enum, which gets an empty title.
    return {};
}

QString icon(SidebarTab tab) {
    switch (tab) {
    case SidebarTab::files:
        return QStringLiteral("doc.text");
    case SidebarTab::search:
        return QStringLiteral("magnifyingglass");
    case SidebarTab::sourceControl:
        return QStringLiteral("arrow.triangle.branch");
    case SidebarTab::extensions:
        return QStringLiteral("puzzlepiece.extension");
    }
    // As in title(), an out-of-enum value gets an empty symbol name.
    return {};
}

} // namespace SidebarTabs
