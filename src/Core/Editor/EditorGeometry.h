#pragma once

#include <QRect>

// The editor's layout and scrolling arithmetic as plain functions.
namespace EditorGeometry {

inline constexpr int gutterWidth = 55;
inline constexpr int minimapWidth = 80;
inline constexpr double nominalLineHeight = 17; // one text line, for scrolling to a line

struct Frames {
    QRect gutter;
    QRect text;
    QRect minimap; // empty while the minimap is hidden
    friend bool operator==(const Frames&, const Frames&) = default;
};

// Gutter on the left (`gutter` wide, or 0), minimap on the right (80 or 0), the text between.
Frames frames(QSize bounds, bool showLineNumbers, bool showMinimap, int gutter = gutterWidth);

// The gutter's width for a text of `lineCount` lines whose numbers have digits `digitWidth`
// wide: 55, or wider once the longest number would run into the fold arrows.
int gutterWidthFor(int lineCount, double digitWidth);

// The vertical offset that puts 1-based `line` in the middle of a view `visibleHeight`
// high: (line - 1) x lineHeight - visibleHeight / 2, never negative.
double scrollOffsetForLine(int line, double visibleHeight, double lineHeight = nominalLineHeight);

// The same offset as a count of whole rows from the top (a row `rowHeight` high).
int scrollRowForLine(int lineRow, double visibleHeight, double rowHeight);

} // namespace EditorGeometry
