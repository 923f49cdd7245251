#pragma once

#include <QRgb>

// The terminal's fixed colours: it draws on black whatever the editor theme is.
namespace TerminalColors {

QRgb background();
// Typed text and uncoloured output.
QRgb text();
QRgb cyan();
QRgb gray();
QRgb white();
QRgb yellow();
QRgb red();
// Whether the named colours take their dark-appearance values.
bool darkAppearance();

} // namespace TerminalColors
