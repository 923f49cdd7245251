/*
 * Plain arithmetic for the editor: the three side-by-side frames, the gutter's width for a line
 * count, and the scroll offset that centres a line.
 */
#include "EditorGeometry.h"

#include "GutterGeometry.h"

#include <cmath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace EditorGeometry {

// Negative bounds count as 0 and the text frame never goes negative; for 500x300 with both shown
// and gutter 55: gutter x 0-55, text 55-420, minimap 420-500.
Frames frames(QSize bounds, bool showLineNumbers, bool showMinimap, int gutter) {
    const int w = std::max(bounds.width(), 0);
    const int h = std::max(bounds.height(), 0);
    const int g = showLineNumbers ? gutter : 0;
    const int m = showMinimap ? minimapWidth : 0;
    Frames f;
    f.gutter = QRect(0, 0, g, h);
    f.text = QRect(g, 0, std::max(w - g - m, 0), h);
    if (showMinimap)
        f.minimap = QRect(w - m, 0, m, h);
    return f;
}

int gutterWidthFor(int lineCount, double digitWidth) {
    // Counts decimal digits, with a count of 0 or less taken as 1; 12345 lines give 5 digits.
    int digits = 1;
    for (int n = std::max(lineCount, 1); n >= 10; n /= 10)
        ++digits;
    // The numbers stand right-aligned before their margin and start after the fold arrows.
    const double needed = GutterGeometry::foldBoxLeft + GutterGeometry::foldBoxSize + 2 +
                          digits * digitWidth + GutterGeometry::numberRightMargin;
    // Never narrower than the default gutterWidth.
    return std::max(gutterWidth, int(std::ceil(needed)));
}

double scrollOffsetForLine(int line, double visibleHeight, double lineHeight) {
    const double offset = double(line - 1) * lineHeight - visibleHeight / 2;
    // A NaN or infinite offset scrolls to the top.
    if (!std::isfinite(offset))
        return 0;
    return std::max(offset, 0.0);
}

int scrollRowForLine(int lineRow, double visibleHeight, double rowHeight) {
    // A zero, negative or non-finite row height falls back to the row itself.
    if (!(rowHeight > 0) || !std::isfinite(rowHeight))
        return std::max(lineRow, 0);
    // lineRow is 0-based, hence + 1; row 100, height 340, rows of 17: (101 - 1) x 17 - 170 = 1530,
    // which is 90 rows.
    const double rows = scrollOffsetForLine(lineRow + 1, visibleHeight, rowHeight) / rowHeight;
    // Offsets beyond int range also fall back to the row.
    if (!std::isfinite(rows) || rows >= double(std::numeric_limits<int>::max()))
        return std::max(lineRow, 0);
    return int(rows);
}

} // namespace EditorGeometry
