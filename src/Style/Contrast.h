#pragma once

#include <QColor>

// Contrast between colours as the eye reads it (relative luminance, ratios from 1 to 21),
// and colours worked out to reach a contrast: the maths behind every "readable on its
// background" choice of the views.
namespace Contrast {

// Relative luminance of an opaque colour (0 for black, 1 for white).
double luminance(const QColor& colour);
// The contrast ratio of two opaque colours (1 to 21).
double ratio(const QColor& a, const QColor& b);
// `colour` painted over the opaque `background`.
QColor over(const QColor& colour, const QColor& background);
// `colour`, taken lighter on a dark `background` or darker on a light one, just as far as
// it needs to stand out from it by `minimumContrast`.
QColor readable(const QColor& colour, const QColor& background, double minimumContrast);
// `colour` at `opacity` times its own alpha, but never fainter than `minimumContrast`
// against `background` (the colour as painted on it).
QColor faded(QColor colour, float opacity, const QColor& background, double minimumContrast);

} // namespace Contrast
