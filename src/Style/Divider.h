#pragma once

class QFrame;
class QWidget;

namespace Divider {

// A horizontal divider one pixel high, in the text colour at opacity 0.15 of the palette it
// has when it paints, so it follows every switch between light and dark.
QFrame* line(QWidget* parent);

} // namespace Divider
