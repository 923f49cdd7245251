#pragma once

#include <QList>
#include <QString>

// The sidebar's four panels, in the order of their buttons.
enum class SidebarTab { files, search, sourceControl, extensions };

namespace SidebarTabs {

QList<SidebarTab> allCases();
QString title(SidebarTab tab); // also the button's tooltip
QString icon(SidebarTab tab);  // a symbol name

} // namespace SidebarTabs
