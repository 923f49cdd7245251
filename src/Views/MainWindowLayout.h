#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class AppState;

// Where every piece of the main window goes, as plain geometry: the window is a pure
// function of the application state, and this is the part of it that has numbers.
namespace MainWindowLayout {

inline constexpr int toolbarHeight = 44;
inline constexpr int tabBarHeight = 40;
inline constexpr int statusBarHeight = 26;
inline constexpr int dividerThickness = 1;

inline constexpr int sidebarMinWidth = 220;
inline constexpr int sidebarIdealWidth = 260;
inline constexpr int sidebarMaxWidth = 420;

inline constexpr int bottomPanelMinHeight = 200;
inline constexpr int bottomPanelIdealHeight = 280;
inline constexpr int bottomPanelMaxHeight = 500;

inline constexpr int lessonPanelWidth = 280; // the lesson panel's own width
// What the editor keeps before a side piece gives up its ideal size.
inline constexpr int editorMinExtent = 200;

inline constexpr QSize minimumSize{900, 600};

// The pieces that come and go with the application state.
struct Presence {
    bool sidebar = false;
    bool bottomPanel = false;
    bool lessonPanel = false;
};

struct Geometry {
    QRect toolbar;
    QRect sidebar; // empty while absent, as every optional piece
    QRect sidebarDivider;
    QRect tabBar;
    QRect editorArea;
    QRect lessonDivider;
    QRect lessonPanel;
    QRect bottomDivider;
    QRect bottomPanel;
    QRect statusBar;
};

Presence presence(const AppState& state);
Geometry compute(QSize size, Presence presence);

// The sidebar's width and the bottom panel's height for the room the window leaves them.
int sidebarWidth(int rowWidth);
int bottomPanelHeight(int columnHeight);

// The modal overlays, lowest first: the stacking order when several are open.
enum class Overlay { quickOpen, search, goToLine };
inline constexpr Overlay overlayOrder[] = {Overlay::quickOpen, Overlay::search, Overlay::goToLine};

QList<Overlay> openOverlays(const AppState& state);
// Opacity of the black layer that dims the window under an overlay.
double dimmingOpacity(Overlay overlay);
// Where an overlay's panel of `panelSize` sits in a window of `windowSize`: centred, except
// the find panel, whose centre is fixed at (220, 100).
QRect panelRect(Overlay overlay, QSize windowSize, QSize panelSize);

} // namespace MainWindowLayout
