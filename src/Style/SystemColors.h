#pragma once

#include <QColor>
#include <QPalette>

// The named system colours of the design, each with a light and a dark value.
enum class SystemColor { red, orange, yellow, green, blue, purple, cyan, gray };

namespace SystemColors {

QColor color(SystemColor c, bool dark);
// The colour for the application's current appearance (dark when the window colour is dark).
QColor color(SystemColor c);
bool isDarkAppearance(const QPalette& palette);
// The colour of a small mark drawn in colour `c` on the window's background (a file's status
// letter): in a light appearance, yellow, orange and green are taken darker, in their own hue,
// so that the mark stands out from a white background at least 3:1.
QColor markColor(SystemColor c, bool dark);
QColor markColor(SystemColor c);

// Text roles: primary is the window text, secondary the same at reduced alpha, accent the highlight.
QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);
QColor accent(const QPalette& palette);

} // namespace SystemColors
