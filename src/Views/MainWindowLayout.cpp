/*
 * Computes the main window's layout as rectangles from a size and the set of optional pieces
 * shown, with no widgets involved. The toolbar and status bar span the full width; between them a
 * row holds the optional sidebar and a column with the tab bar, the editor area, an optional
 * lesson panel at the editor's right and an optional bottom panel. It also lists the open overlays
 * in stacking order, with their dimming and panel position.
 */
#include "MainWindowLayout.h"

#include "App/AppState.h"

#include <algorithm>

namespace MainWindowLayout {

Presence presence(const AppState& state) {
    Presence p;
    p.sidebar = state.showSidebar();
    p.bottomPanel = state.showBottomPanel();
    const DocumentPtr document = state.currentDocument();
    p.lessonPanel = document && document->lessonInfo().has_value();
    return p;
}

int sidebarWidth(int rowWidth) {
    const int room = rowWidth - dividerThickness - editorMinExtent;
    // The ideal width shrinks to leave the editor its minimum, but the clamp outranks the editor:
    // a 600-wide row has room 600 - 1 - 200 = 399 and gets 260; a 400-wide row has room 199,
    // raised to 220.
    return std::clamp(std::min(sidebarIdealWidth, room), sidebarMinWidth, sidebarMaxWidth);
}

int bottomPanelHeight(int columnHeight) {
    // Same rule vertically, less the tab bar: a 500-high row has room 500 - 40 - 1 - 200 = 259,
    // which lies within the limits and is used as is.
    const int room = columnHeight - tabBarHeight - dividerThickness - editorMinExtent;
    return std::clamp(std::min(bottomPanelIdealHeight, room), bottomPanelMinHeight, bottomPanelMaxHeight);
}

Geometry compute(QSize size, Presence presence) {
    Geometry g;
    const int width = size.width();
    const int height = size.height();
    g.toolbar = QRect(0, 0, width, toolbarHeight);
    g.statusBar = QRect(0, height - statusBarHeight, width, statusBarHeight);

    const int rowTop = toolbarHeight;
    // Floored at zero so a window shorter than toolbar plus status bar yields empty rectangles,
    // not negative heights.
    const int rowHeight = std::max(0, height - toolbarHeight - statusBarHeight);

    int columnLeft = 0;
    if (presence.sidebar) {
        const int w = sidebarWidth(width);
        g.sidebar = QRect(0, rowTop, w, rowHeight);
        g.sidebarDivider = QRect(w, rowTop, dividerThickness, rowHeight);
        columnLeft = w + dividerThickness;
    }
    const int columnWidth = std::max(0, width - columnLeft);

    g.tabBar = QRect(columnLeft, rowTop, columnWidth, tabBarHeight);
    const int editorTop = rowTop + tabBarHeight;
    int editorBottom = rowTop + rowHeight; // exclusive
    if (presence.bottomPanel) {
        const int h = bottomPanelHeight(rowHeight);
        // The panel sits on the bottom of the row with the divider just above it, and the editor
        // ends at the divider's top.
        g.bottomPanel = QRect(columnLeft, editorBottom - h, columnWidth, h);
        g.bottomDivider =
            QRect(columnLeft, editorBottom - h - dividerThickness, columnWidth, dividerThickness);
        editorBottom = g.bottomDivider.top();
    }
    const int editorHeight = std::max(0, editorBottom - editorTop);

    int editorWidth = columnWidth;
    if (presence.lessonPanel) {
        // The lesson panel keeps its fixed width at the column's right; the editor takes what
        // remains, floored at zero.
        const int panelLeft = columnLeft + columnWidth - lessonPanelWidth;
        g.lessonPanel = QRect(panelLeft, editorTop, lessonPanelWidth, editorHeight);
        g.lessonDivider = QRect(panelLeft - dividerThickness, editorTop, dividerThickness, editorHeight);
        editorWidth = std::max(0, columnWidth - lessonPanelWidth - dividerThickness);
    }
    g.editorArea = QRect(columnLeft, editorTop, editorWidth, editorHeight);
    return g;
}

QList<Overlay> openOverlays(const AppState& state) {
    QList<Overlay> open;
    for (Overlay overlay : overlayOrder) {
        const bool shown = overlay == Overlay::quickOpen ? state.showQuickOpen()
                           : overlay == Overlay::search  ? state.showSearch()
                                                         : state.showGoToLine();
        if (shown)
            open.append(overlay);
    }
    return open;
}

double dimmingOpacity(Overlay overlay) {
    return overlay == Overlay::quickOpen ? 0.35 : 0.25;
}

QRect panelRect(Overlay overlay, QSize windowSize, QSize panelSize) {
    QRect r(QPoint(0, 0), panelSize);
    if (overlay == Overlay::search)
        r.moveCenter(QPoint(220, 100));
    else
        r.moveCenter(QRect(QPoint(0, 0), windowSize).center());
    return r;
}

} // namespace MainWindowLayout
