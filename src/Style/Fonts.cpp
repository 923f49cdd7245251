/*
 * Maps each text style to a pixel size and builds fonts from the system's general or fixed-width
 * font at that size. font() gives headline the only non-normal weight.
 */
#include "Fonts.h"

#include <QFontDatabase>

namespace Fonts {

int pixelSize(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle:
        return 26;
    case TextStyle::title:
        return 22;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::footnote:
    case TextStyle::caption:
        return 10;
    case TextStyle::caption2:
        return 10;
    }
    // Reached only for a value outside the enumeration, which then gets the body size.
    return 13;
}

QFont system(int pixelSize, QFont::Weight weight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont font(TextStyle style) {
    return system(pixelSize(style), style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont monospaced(int pixelSize, QFont::Weight weight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The Monospace hint steers font matching toward a fixed-width family if the system's fixed
    // font cannot be matched as it is.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

} // namespace Fonts
