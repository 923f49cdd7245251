#pragma once

#include "Models/LessonInfo.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Where the gutter puts its numbers, fold arrows and lesson band, as plain functions
// of the rows it is given; the widget only paints what these say.
namespace GutterGeometry {

inline constexpr double width = 55;
inline constexpr double numberRightMargin = 8;
inline constexpr double numberFontSize = 12;
inline constexpr double foldBoxLeft = 3;
inline constexpr double foldBoxSize = 12;
inline constexpr double foldHitWidth = 22; // clicks and the pointing hand left of this

// One logical line's first visual row, in gutter coordinates.
struct Row {
    int line = 0; // 1-based block of the document (what folds and clicks name)
    double top = 0;
    double height = 0;
    // The 1-based line of the user's text it shows, 0 for the second and later pieces of a
    // long line (which carry no number), -1 when it is `line` (no line is in pieces).
    int number = -1;
    int shownNumber() const { return number < 0 ? line : number; }
    friend bool operator==(const Row&, const Row&) = default;
};

// The 1-based lines of a lesson, both included.
struct LineRange {
    int first = 0;
    int last = 0;
    bool contains(int line) const { return line >= first && line <= last; }
    friend bool operator==(const LineRange&, const LineRange&) = default;
};

// The lesson band's lines; none without a lesson or when the lesson ends before it starts.
std::optional<LineRange> lessonRange(const std::optional<LessonInfo>& lesson);

// Top-left corner of a line number `textSize` big: right-aligned, centred in its row.
QPointF numberOrigin(double gutterWidth, const Row& row, QSizeF textSize);

// The 12 x 12 box of the fold arrow of a row, and the arrow inside it
// (pointing down while open, right while folded).
QRectF foldIndicatorBox(const Row& row);
QPolygonF foldTriangle(const Row& row, bool folded);

// The band over a lesson row and the pointing-hand area of a fold row.
QRectF lessonBandRect(double gutterWidth, const Row& row);
QRectF foldHitRect(const Row& row);

bool isInFoldHitArea(double x);

// The row under y (top inclusive, bottom exclusive); rows without height hold nothing.
std::optional<Row> rowAt(const QList<Row>& rows, double y);

} // namespace GutterGeometry
