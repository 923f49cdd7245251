/*
 * Computes the minimap's layout and look. Each text line maps to a scaled bar, the viewport maps
 * to a box, and pointer y maps back to a line. A line gets a coarse style from its first
 * characters, and the background is tinted. scale() feeds barTop, barHeight, barCount and lineAt,
 * and a scale of 0 means nothing can be drawn.
 */
#include "MinimapGeometry.h"

#include "Services/Whitespace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MinimapGeometry {

namespace {

// Truncates towards zero, or gives `fallback` for a value no integer can hold.
qsizetype truncated(double value, qsizetype fallback) {
    // NaN, infinities and magnitudes at or past INT_MAX all take the fallback, so later casts
    // never overflow.
    if (!std::isfinite(value) || std::abs(value) >= double(std::numeric_limits<int>::max()))
        return fallback;
    return qsizetype(value);
}

} // namespace

double scale(double height, qsizetype lineCount) {
    // A text with no lines is scaled as one line, avoiding a division by zero.
    if (lineCount < 1)
        lineCount = 1;
    const double s = std::min((height - 10) / (double(lineCount) * lineHeight), 1.0);
    // A height of 10 or less gives a zero or negative ratio, and both become 0, which barCount and
    // lineAt treat as "nothing fits".
    if (!std::isfinite(s) || s <= 0)
        return 0;
    return s;
}

double barTop(qsizetype index, double scale) {
    return scale * double(index) * lineHeight + topMargin;
}

double barHeight(double scale) {
    // Bars are 80% of their scaled slot, but at least one pixel high, so lines stay visible when
    // heavily scaled.
    return std::max(scale * lineHeight * 0.8, 1.0);
}

double barWidth(qsizetype characterCount, double minimapWidth) {
    // Four pixels narrower than the minimap at most, so a long line never reaches the edge.
    return std::min(double(characterCount) * charWidth, minimapWidth - 4);
}

qsizetype barCount(double height, qsizetype lineCount, double scale) {
    if (scale <= 0 || !std::isfinite(height) || height < topMargin)
        return 0;
    // Bar i is drawn while scale * i * 3 + 5 <= height.
    const qsizetype fitting = truncated((height - topMargin) / (scale * lineHeight), lineCount - 1) + 1;
    return std::clamp<qsizetype>(fitting, 0, lineCount);
}

QRectF visibleBox(qsizetype firstLine, qsizetype lastLine, double scale, double minimapWidth) {
    const double top = scale * double(firstLine) * lineHeight + topMargin;
    // At least 20 high, so even a view of one or two lines gets a box of fixed minimum size.
    const double height = std::max(scale * double(lastLine - firstLine) * lineHeight, 20.0);
    return {0, top, minimapWidth, height};
}

VisibleLines visibleLines(double top, double height) {
    return {truncated(top / textLineHeight, 0), truncated((top + height) / textLineHeight, 0)};
}

int lineAt(double y, double height, qsizetype lineCount) {
    if (lineCount < 1)
        return 1;
    const double s = scale(height, lineCount);
    if (s <= 0)
        return 1;
    const double line = std::trunc((y - topMargin) / (s * lineHeight)) + 1;
    if (std::isnan(line))
        return 1;
    return int(
        std::clamp(line, 1.0, double(std::min<qsizetype>(lineCount, std::numeric_limits<int>::max()))));
}

LineStyle lineStyle(QStringView line) {
    const QStringView trimmed = Whitespace::trimmed(line, Whitespace::isSpaceOrTab);
    if (trimmed.isEmpty())
        return LineStyle::empty;
    // Tested before quotes, so a comment holding a quote is still styled as a comment.
    if (trimmed.startsWith(u"//") || trimmed.startsWith(u'#') || trimmed.startsWith(u"--"))
        return LineStyle::comment;
    if (trimmed.contains(u'"') || trimmed.contains(u'\''))
        return LineStyle::string;
    static const char16_t* const keywords[] = {u"func",   u"def",  u"class", u"struct", u"enum",
                                               u"if",     u"else", u"for",   u"while",  u"import",
                                               u"return", u"let",  u"var"};
    for (const char16_t* keyword : keywords) {
        const QStringView word(keyword);
        // The keyword must be followed by a blank or '(': "for (" and "if(" count, "format x" does
        // not, and a bare "else" (no character after it) is plain.
        if (trimmed.size() > word.size() && trimmed.startsWith(word)) {
            const QChar next = trimmed[word.size()];
            if (next == u' ' || next == u'\t' || next == u'(')
                return LineStyle::keyword;
        }
    }
    return LineStyle::plain;
}

QColor background(const QColor& base, bool isDark) {
    const QColor target = isDark ? QColor::fromRgbF(1, 1, 1, 1) : QColor::fromRgbF(0, 0, 0, 1);
    // Each channel, alpha included, moves 4% towards white on dark themes or black on light ones:
    // red 0.5 on a dark theme becomes 0.5 × 0.96 + 0.04 = 0.52.
    const float f = 0.04f;
    auto mix = [f](float a, float b) { return a * (1 - f) + b * f; };
    return QColor::fromRgbF(mix(base.redF(), target.redF()), mix(base.greenF(), target.greenF()),
                            mix(base.blueF(), target.blueF()), mix(base.alphaF(), target.alphaF()));
}

} // namespace MinimapGeometry
