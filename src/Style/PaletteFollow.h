#pragma once

#include <QColor>
#include <QPalette>
#include <functional>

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

} // namespace PaletteFollow
