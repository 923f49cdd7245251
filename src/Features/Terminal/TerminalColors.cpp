/*
 * Gives the terminal's colours: the background, default text and white are fixed, and the rest are
 * looked up in the system colours for the current light or dark appearance.
 */
#include "TerminalColors.h"

#include "Features/Terminal/ANSIParser.h"
#include "Style/SystemColors.h"

#include <QGuiApplication>

namespace TerminalColors {

bool darkAppearance() {
    return SystemColors::isDarkAppearance(QGuiApplication::palette());
}

namespace {
// The appearance is checked on each call, so a change of appearance shows at the next call.
QRgb named(SystemColor c) {
    return SystemColors::color(c, darkAppearance()).rgb();
}
} // namespace

QRgb background() {
    return qRgb(0, 0, 0);
}

QRgb text() {
    return ANSIParser::defaultColor();
}

QRgb cyan() {
    return named(SystemColor::cyan);
}

QRgb gray() {
    return named(SystemColor::gray);
}

QRgb white() {
    return qRgb(255, 255, 255);
}

QRgb yellow() {
    return named(SystemColor::yellow);
}

QRgb red() {
    return named(SystemColor::red);
}

} // namespace TerminalColors
