#pragma once

#include <QPalette>

// The application-wide light and dark appearance: the Fusion style with one of
// two palettes.
namespace ThemeAppearance {

QPalette palette(bool dark);

// Sets the Fusion style and the palette on the running QApplication; does
// nothing without one (command-line tools, benchmarks).
void apply(bool dark);

} // namespace ThemeAppearance
