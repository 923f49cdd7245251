#pragma once

#include <QColor>
#include <QRectF>
#include <QStringView>

// The minimap's drawing and hit testing as plain functions. A minimap draws one bar
// per text line, 3 points apart, scaled down until the lines fit its height.
namespace MinimapGeometry {

inline constexpr double width = 80;
inline constexpr double lineHeight = 3;      // points per text line before scaling
inline constexpr double charWidth = 1.2;     // points per character
inline constexpr double topMargin = 5;       // first bar's top
inline constexpr double textLineHeight = 17; // the editor's nominal line height

// min((height - 10) / (lineCount x 3), 1). Zero when the height leaves no room
// (or the numbers are not finite): then there are no bars.
double scale(double height, qsizetype lineCount);

double barTop(qsizetype index, double scale); // index 0-based
double barHeight(double scale);
double barWidth(qsizetype characterCount, double minimapWidth); // may be <= 0: no bar

// How many bars fit: line i is drawn while its top is not below the height.
qsizetype barCount(double height, qsizetype lineCount, double scale);

// The box over the visible lines (0-based first and last visible line).
QRectF visibleBox(qsizetype firstLine, qsizetype lastLine, double scale, double minimapWidth);

// The 0-based first and last line of a visible rectangle, at the nominal line height.
struct VisibleLines {
    qsizetype first = 0;
    qsizetype last = 0;
    friend bool operator==(const VisibleLines&, const VisibleLines&) = default;
};
VisibleLines visibleLines(double top, double height);

// The 1-based line under y: clamped to 1...lineCount; line 1 when there are no bars.
int lineAt(double y, double height, qsizetype lineCount);

// What a line looks like, which picks its bar colour.
enum class LineStyle { empty, comment, string, keyword, plain };
LineStyle lineStyle(QStringView line);

// The background: `base` blended 4 % towards white on a dark theme, towards black on a light one.
QColor background(const QColor& base, bool isDark);

} // namespace MinimapGeometry
