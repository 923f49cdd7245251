#include "SystemColors.h"

#include <QGuiApplication>

namespace SystemColors {

QColor color(SystemColor c, bool dark) {
    switch (c) {
    case SystemColor::red:
        return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case SystemColor::orange:
        return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    case SystemColor::yellow:
        return dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    case SystemColor::green:
        return dark ? QColor(48, 209, 88) : QColor(40, 205, 65);
    case SystemColor::blue:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case SystemColor::purple:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case SystemColor::cyan:
        return dark ? QColor(100, 210, 255) : QColor(50, 173, 230);
    case SystemColor::gray:
        return dark ? QColor(152, 152, 157) : QColor(142, 142, 147);
    }
    return {};
}

QColor markColor(SystemColor c, bool dark) {
    if (!dark) {
        switch (c) {
        case SystemColor::yellow:
            return QColor(154, 128, 0);
        case SystemColor::orange:
            return QColor(196, 110, 0);
        case SystemColor::green:
            return QColor(36, 138, 61);
        default:
            break;
        }
    }
    return color(c, dark);
}

QColor markColor(SystemColor c) {
    return markColor(c, isDarkAppearance(QGuiApplication::palette()));
}

bool isDarkAppearance(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor color(SystemColor c) {
    return color(c, isDarkAppearance(QGuiApplication::palette()));
}

QColor primary(const QPalette& palette) {
    return palette.color(QPalette::WindowText);
}

QColor secondary(const QPalette& palette) {
    // Faint enough to step back from the primary text, yet readable on the window of every
    // built-in theme as painted (4.5:1 for text, 3:1 for a thin symbol): small text and thin
    // strokes seldom cover a whole pixel, so their pixels read fainter than the colour
    // itself, and 0.55 left them just under.
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(0.65f);
    return c;
}

QColor accent(const QPalette& palette) {
    return palette.color(QPalette::Highlight);
}

} // namespace SystemColors
