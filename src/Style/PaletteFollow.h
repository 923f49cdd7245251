#pragma once

#include <QColor>
#include <QPalette>
#include <functional>

class QFrame;
class QWidget;

// Colours a widget takes from the light or dark appearance around it, worked out again
// whenever that appearance changes (a theme switch), so that nothing keeps the colours of
// the appearance it was built in.
namespace PaletteFollow {

// A colour worked out from a palette: SystemColors::secondary, for instance.
using Tint = std::function<QColor(const QPalette&)>;

// The palette around `widget`: its parent's, or the application's for a window.
QPalette around(const QWidget* widget);
// Runs `apply` with the palette around `widget` now, and again after every change of it,
// while `widget` lives.
void follow(QWidget* widget, std::function<void(const QPalette&)> apply);
// Keeps `role` of the widget's own palette at `tint` of the palette around it.
void keepRole(QWidget* widget, QPalette::ColorRole role, Tint tint);
// Keeps the text roles (WindowText, ButtonText, Text) at `tint`.
void keepTextColour(QWidget* widget, Tint tint);

// A horizontal line (one pixel, in the middle of its height) in the text colour at opacity 0.15, painted with
// the palette it has when it paints.
QFrame* faintLine(QWidget* parent);

// `colour` at `opacity` times its own alpha, but never fainter than `minimumContrast`
// against `background` (the colour as painted on it).
QColor faded(QColor colour, float opacity, const QColor& background, double minimumContrast);
// `colour`, taken lighter on a dark `background` or darker on a light one, just as far as
// it needs to stand out from it by `minimumContrast`.
QColor readable(const QColor& colour, const QColor& background, double minimumContrast);
// The contrast ratio of two opaque colours (1 to 21).
double contrast(const QColor& a, const QColor& b);
// `colour` painted over the opaque `background`.
QColor over(const QColor& colour, const QColor& background);

} // namespace PaletteFollow
