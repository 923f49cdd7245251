/*
 * Turns gutter rows into where the gutter paints and hit-tests: the number origin, the fold box
 * and arrow, the lesson band and the click strip, each derived only from a row's top and height.
 */
#include "GutterGeometry.h"

namespace GutterGeometry {

std::optional<LineRange> lessonRange(const std::optional<LessonInfo>& lesson) {
    // A lesson whose start and end are equal still gives a one-line band.
    if (!lesson || lesson->regionEnd < lesson->regionStart)
        return std::nullopt;
    return LineRange{lesson->regionStart, lesson->regionEnd};
}

QPointF numberOrigin(double gutterWidth, const Row& row, QSizeF textSize) {
    // With a width of 55 and text 20 wide, x is 27; with a row top of 100, a height of 20 and text
    // 14 high, y is 103.
    return {gutterWidth - textSize.width() - numberRightMargin,
            row.top + (row.height - textSize.height()) / 2};
}

QRectF foldIndicatorBox(const Row& row) {
    return {foldBoxLeft, row.top + (row.height - foldBoxSize) / 2, foldBoxSize, foldBoxSize};
}

QPolygonF foldTriangle(const Row& row, bool folded) {
    const QPointF o = foldIndicatorBox(row).topLeft();
    // Folded, the arrow spans x 3..11 and points right at x 11; open, it spans y 3..11 and points
    // down.
    if (folded)
        return QPolygonF({o + QPointF(3, 1), o + QPointF(11, 6), o + QPointF(3, 11)});
    return QPolygonF({o + QPointF(1, 3), o + QPointF(11, 3), o + QPointF(6, 11)});
}

QRectF lessonBandRect(double gutterWidth, const Row& row) {
    return {0, row.top, gutterWidth, row.height};
}

QRectF foldHitRect(const Row& row) {
    return {0, row.top, foldHitWidth, row.height};
}

bool isInFoldHitArea(double x) {
    return x < foldHitWidth;
}

std::optional<Row> rowAt(const QList<Row>& rows, double y) {
    for (const Row& row : rows) {
        // The first row that matches wins; rows of zero height are skipped.
        if (row.height > 0 && y >= row.top && y < row.top + row.height)
            return row;
    }
    return std::nullopt;
}

} // namespace GutterGeometry
