#pragma once

#include <QColor>
#include <functional>

class QObject;

// The colours of the current editor theme that the workbench paints with, and a way to
// hear when the theme changes.
namespace ThemeColors {

QColor background();
QColor text();
QColor gutter();

// `colour` with its alpha set to `alpha` (0 to 1).
inline QColor withAlpha(QColor colour, float alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// Calls `onChange` after every change of the current theme, while `context` lives.
void observe(const QObject* context, std::function<void()> onChange);

} // namespace ThemeColors
