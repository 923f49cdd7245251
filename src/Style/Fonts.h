#pragma once

#include <QFont>

// The design's text styles as pixel-size fonts (N points in the design is N pixels).
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};

namespace Fonts {

QFont font(TextStyle style);
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospaced(int pixelSize, QFont::Weight weight = QFont::Normal);
int pixelSize(TextStyle style);

} // namespace Fonts
