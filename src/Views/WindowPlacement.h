#pragma once

#include <QRect>

class QWidget;

// Every window opens wholly on the screen it opens on: moved inside the screen's available
// area (without the panels and docks), and made no larger than that area where it can be. A
// window larger than a small screen, or placed by its parent near the screen's edge, would
// otherwise open with its buttons out of reach.
namespace WindowPlacement {

// `frame` (a window with its frame) moved, and where it is larger also shrunk, to lie inside
// `available`; unchanged when it does already. `minimum` is the least size the window takes:
// a window that cannot be as small as `available` keeps its top left corner in it.
QRect fitted(const QRect& frame, const QRect& available, const QSize& minimum = {});

// Fits the top-level `window` on the available area of the screen it opens on, before it is
// shown.
void fitOnScreen(QWidget* window);

// Fits every window of the application as it is about to be shown, from now on; later calls
// do nothing.
void install();
// Undoes install() (for tests).
void uninstall();

} // namespace WindowPlacement
