/*
 * Paints the diff viewer's rows onto a painter from a DiffPaintContext: file headers and outlines,
 * hunk bars, unified lines, side-by-side cells, notes and raw lines. All text goes through
 * DiffLineText, which strips a trailing carriage return and expands tabs, so painting, hit-testing
 * and selection share one display coordinate. Printable ASCII in a monospaced font is drawn as a
 * fixed-advance glyph run where AsciiGlyphs accepts it, with QPainter::drawText as the fallback.
 * Metrics and colours are computed once in DiffMetrics::make and DiffColours::from and then only
 * read while painting.
 */
#include "DiffPainting.h"

#include "SelectiveRoundedShape.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QGlyphRun>
#include <QPainter>
#include <cmath>

AsciiGlyphs::AsciiGlyphs(const QFont& font) : m_font(QRawFont::fromFont(font)) {
    // Without a raw font there is no glyph table; the early returns skip the final assignment of
    // m_usable, so every draw then falls back to ordinary text drawing.
    if (!m_font.isValid())
        return;
    QString printable;
    for (char16_t c = 32; c < 127; ++c)
        printable.append(QChar(c));
    // Characters 32 to 126 are looked up in one call, so glyph i belongs to character 32 + i.
    const QList<quint32> glyphs = m_font.glyphIndexesForString(printable);
    // A count that differs from the character count means some character did not map to exactly
    // one glyph, which would break that index.
    if (glyphs.size() != printable.size())
        return;
    const QList<QPointF> advances = m_font.advancesForGlyphIndexes(glyphs);
    m_advance = advances.value(0).x();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        // Glyph 0 is the font's missing glyph; any missing character or any advance unlike the
        // first makes the table unusable, because draw places glyphs at fixed multiples of one
        // advance.
        if (glyphs[i] == 0 || !qFuzzyCompare(advances[i].x(), m_advance))
            return;
        m_glyphs[32 + i] = glyphs[i];
    }
    m_usable = m_advance > 0;
}

// Returns false without drawing anything when the table is unusable or any character lies outside
// 32 to 126, leaving the caller to draw the whole text another way.
bool AsciiGlyphs::draw(QPainter& painter, const QPointF& baseline, QStringView text) const {
    if (!m_usable)
        return false;
    QList<quint32> glyphs(text.size());
    QList<QPointF> positions(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 32 || c > 126)
            return false;
        glyphs[i] = m_glyphs[c];
        // No shaping: with an advance of 7.2, "ab" puts its glyphs at x = 0 and x = 7.2.
        positions[i] = QPointF(i * m_advance, 0);
    }
    QGlyphRun run;
    run.setRawFont(m_font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(baseline, run);
    return true;
}

DiffMetrics DiffMetrics::make() {
    DiffMetrics m;
    m.mono12 = Fonts::monospaced(12);
    m.mono12Bold = Fonts::monospaced(12, QFont::Bold);
    m.mono10 = Fonts::monospaced(10);
    m.mono11 = Fonts::monospaced(11);
    m.mono13Semibold = Fonts::monospaced(13, QFont::DemiBold);
    m.system10 = Fonts::system(10);
    m.system12 = Fonts::system(12);
    m.glyphs12 = AsciiGlyphs(m.mono12);
    m.glyphs12Bold = AsciiGlyphs(m.mono12Bold);
    m.glyphs10 = AsciiGlyphs(m.mono10);
    const QFontMetricsF fm(m.mono12);
    const QFontMetricsF fm10(m.mono10);
    m.ascent12 = fm.ascent();
    m.height12 = fm.height();
    m.ascent10 = fm10.ascent();
    m.height10 = fm10.height();
    // The width of 'm' is the fallback when the glyph table is unusable; the floor of 1 keeps the
    // divisions by charWidth in indexAt and drawText away from zero.
    m.charWidth = m.glyphs12.isUsable() ? m.glyphs12.advance()
                                        : std::max<qreal>(1, fm.horizontalAdvance(QLatin1Char('m')));
    // At least 18 pixels: a font height of 15.2 gives ceil 16 + 2 = 18, one of 17.3 gives 18 + 2 =
    // 20.
    m.lineHeight = std::max(18, int(std::ceil(fm.height())) + 2);
    m.fileHeaderHeight = 16 + std::max(16, int(std::ceil(QFontMetricsF(m.mono13Semibold).height())));
    return m;
}

int DiffMetrics::height(DiffRowKind kind) const {
    switch (kind) {
    case DiffRowKind::note:
        return noteHeight;
    case DiffRowKind::raw:
    case DiffRowKind::line:
    case DiffRowKind::pair:
        return lineHeight;
    case DiffRowKind::fileHeader:
        return fileHeaderHeight;
    case DiffRowKind::hunkBar:
        return hunkBarHeight;
    case DiffRowKind::fileEnd:
        return fileGap;
    }
    // Reached only for a value outside the enumerators listed above.
    return lineHeight;
}

DiffColours DiffColours::from(const QPalette& palette) {
    const bool dark = SystemColors::isDarkAppearance(palette);
    DiffColours c;
    c.primary = SystemColors::primary(palette);
    c.secondary = SystemColors::secondary(palette);
    c.red = SystemColors::color(SystemColor::red, dark);
    c.green = SystemColors::color(SystemColor::green, dark);
    c.blue = SystemColors::color(SystemColor::blue, dark);
    c.gray = SystemColors::color(SystemColor::gray, dark);
    c.highlight = palette.color(QPalette::Highlight);
    return c;
}

// Scales the colour's own alpha rather than replacing it: a colour at alpha 0.5 taken at 0.2 comes
// out at 0.1.
QColor DiffColours::at(QColor colour, qreal opacity) {
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

// The returned clip edges bound where text may be drawn; the origin is where display index 0 sits,
// moved left by the horizontal scroll and so possibly left of the clip.
TextColumns DiffPaintContext::textColumns(int side) const {
    const DiffMetrics& m = metrics;
    const int numbers = m.numberWidth + m.numberGap;
    // Only side 0 counts as unified; any other side takes the split layout below, whatever the
    // mode.
    if (mode == DiffViewMode::unified && side == 0) {
        const int start = left + 2 * numbers + m.signWidth;
        return {start, right, qreal(start + m.textPadding - hscroll)};
    }
    // One pixel between the halves is left for the divider that SideBySideHunkLines::paintRow
    // draws: with left 0 and right 101, half is 50, side 0 spans 0 to 50 and side 1 spans 51 to
    // 101.
    const int half = (right - left - 1) / 2;
    const int cellLeft = side == 0 ? left : left + half + 1;
    const int cellRight = side == 0 ? left + half : right;
    const int start = cellLeft + numbers;
    return {start, cellRight, qreal(start + m.textPadding - hscroll)};
}

namespace DiffLineText {

// A trailing carriage return is dropped so CRLF lines show no stray character; tabs expand to the
// next multiple of DiffText::tabWidth, so with a width of 4, "ab\tc" becomes "ab  c".
QString display(QStringView source) {
    if (source.endsWith(u'\r'))
        source.chop(1);
    if (!source.contains(u'\t'))
        return source.toString();
    QString out;
    out.reserve(source.size() + 16);
    for (QChar c : source) {
        if (c == u'\t')
            out.append(QString(DiffText::tabWidth - out.size() % DiffText::tabWidth, u' '));
        else
            out.append(c);
    }
    return out;
}

// Maps a display index back to the source: an index inside a tab's spaces lands after the tab.
// With a tab width of 4, "a\tb" displays as "a   b"; display index 1 maps to the tab at 1, display
// index 2 to the 'b' at 2.
qsizetype sourceIndex(QStringView source, qsizetype displayIndex) {
    qsizetype shown = 0;
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (shown >= displayIndex)
            return i;
        shown += source[i] == u'\t' ? DiffText::tabWidth - shown % DiffText::tabWidth : 1;
    }
    return source.size();
}

namespace {
// Characters that the monospaced font draws one advance wide, so positions need no
// text layout (which would cost a shaping pass per call).
bool fixedAdvance(const QString& display) {
    // Lines longer than longLine are taken as fixed-advance without scanning them, so their
    // positions cost nothing per call.
    if (display.size() > longLine)
        return true;
    for (QChar c : display) {
        // Anything at or above U+0250 may be drawn wider or narrower, so the line is measured with
        // font metrics instead.
        if (c.unicode() >= 0x0250)
            return false;
    }
    return true;
}
} // namespace

qreal xOf(const QString& display, qsizetype index, const QFontMetricsF& fm, qreal charWidth) {
    // Out-of-range indexes are clamped, so the end of the line is the furthest position.
    index = std::clamp<qsizetype>(index, 0, display.size());
    if (fixedAdvance(display))
        return index * charWidth;
    return fm.horizontalAdvance(display.left(index));
}

// Returns the character boundary nearest to x, so a click in a character's right half places the
// caret after it.
qsizetype indexAt(const QString& display, qreal x, const QFontMetricsF& fm, qreal charWidth) {
    if (x <= 0)
        return 0;
    if (fixedAdvance(display))
        return std::clamp<qsizetype>(qsizetype(std::lround(x / charWidth)), 0, display.size());
    qsizetype lo = 0;
    qsizetype hi = display.size();
    // Each step measures two prefixes and compares x with the middle of character mid, so the
    // search costs a logarithmic number of text layouts rather than one per character.
    while (lo < hi) { // the first index whose left edge lies past x minus half a character
        const qsizetype mid = (lo + hi) / 2;
        const qreal a = fm.horizontalAdvance(display.left(mid));
        const qreal b = fm.horizontalAdvance(display.left(mid + 1));
        if ((a + b) / 2 < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace DiffLineText

namespace {

// A background span in display indexes, from inclusive and to exclusive.
struct Mark {
    qsizetype from;
    qsizetype to;
    QColor colour;
};

// Display ranges of the segments that get a background of their own.
QList<Mark> segmentMarks(const QList<WordDiff::Segment>& segments, WordDiff::SegmentKind marked,
                         const QColor& colour) {
    // The segments are rebuilt into display text as they go, so tabs expand against the whole
    // line's columns and the ranges match what DiffLineText::display produces for the same line.
    QList<Mark> marks;
    QString shown;
    for (const WordDiff::Segment& s : segments) {
        const qsizetype from = shown.size();
        for (QChar c : s.text)
            shown.append(c == u'\t' ? QString(DiffText::tabWidth - shown.size() % DiffText::tabWidth, u' ')
                                    : QString(c));
        if (s.kind == marked)
            marks.append(Mark{from, shown.size(), colour});
    }
    return marks;
}

// Draws one line's text (with optional marks and selection) clipped to its columns.
void drawText(const DiffPaintContext& ctx, const QString& display, const TextColumns& cols, const QRect& rect,
              const QColor& colour, const QList<Mark>& marks, LineSelection selection) {
    QPainter& p = ctx.painter;
    const DiffMetrics& m = ctx.metrics;
    p.save();
    // Text and marks that run past the columns, such as under the line numbers when scrolled, are
    // cut off by this clip.
    p.setClipRect(
        QRect(cols.clipLeft, rect.top(), std::max(0, cols.clipRight - cols.clipLeft), rect.height()));
    p.setFont(m.mono12);
    const QFontMetricsF fm(m.mono12);
    auto x = [&](qsizetype i) { return cols.origin + DiffLineText::xOf(display, i, fm, m.charWidth); };
    for (const Mark& mark : marks) {
        // A mark past the end of the displayed text is shortened to it, and an empty one is
        // skipped.
        const qsizetype to = std::min(mark.to, display.size());
        if (to > mark.from)
            p.fillRect(QRectF(x(mark.from), rect.top() + 1, x(to) - x(mark.from), rect.height() - 2),
                       mark.colour);
    }
    if (selection.active()) {
        // A negative end means the selection runs through the end of the line; it is drawn half a
        // character further so the line break reads as selected.
        const qsizetype to = selection.to < 0 ? display.size() : std::min(selection.to, display.size());
        const qreal right = selection.to < 0 ? x(to) + m.charWidth / 2 : x(to);
        p.fillRect(QRectF(x(selection.from), rect.top(), right - x(selection.from), rect.height()),
                   DiffColours::at(ctx.colours.highlight, 0.35));
    }
    p.setPen(colour);
    // The 12-point text is centred vertically in the row, then dropped by its ascent to reach the
    // baseline.
    const qreal baseline = rect.top() + (rect.height() - m.height12) / 2 + m.ascent12;
    // Long lines are positioned as fixed-advance, like xOf treats them, so the visible slice can
    // be found by dividing the clip offsets by charWidth.
    if (display.size() > DiffLineText::longLine) {
        // Lay out only what the columns can show.
        const qsizetype first =
            std::max<qsizetype>(0, qsizetype((cols.clipLeft - cols.origin) / m.charWidth) - 1);
        // One character before and up to three past the columns are included so partial characters
        // at both edges still show.
        const qsizetype count = qsizetype((cols.clipRight - cols.clipLeft) / m.charWidth) + 3;
        if (first < display.size()) {
            const QPointF at(cols.origin + first * m.charWidth, baseline);
            const QStringView slice = QStringView(display).mid(first, count);
            // The slice is drawn in one step or the other, never both, so it is not painted twice.
            if (!m.glyphs12.draw(p, at, slice))
                p.drawText(at, slice.toString());
        }
    } else if (!display.isEmpty() && !m.glyphs12.draw(p, QPointF(cols.origin, baseline), display)) {
        p.drawText(QPointF(cols.origin, baseline), display);
    }
    p.restore();
}

void drawNumber(const DiffPaintContext& ctx, std::optional<int> number, int x, const QRect& rect) {
    if (!number)
        return;
    const DiffMetrics& m = ctx.metrics;
    const QString text = QString::number(*number);
    ctx.painter.setPen(ctx.colours.secondary);
    if (m.glyphs10.isUsable()) {
        // Right-aligned by hand: the text starts its character count in advances before the right
        // edge of the number column.
        const QPointF baseline(x + m.numberWidth - text.size() * m.glyphs10.advance(),
                               rect.top() + (rect.height() - m.height10) / 2 + m.ascent10);
        if (m.glyphs10.draw(ctx.painter, baseline, text))
            return;
    }
    ctx.painter.setFont(m.mono10);
    ctx.painter.drawText(QRect(x, rect.top(), m.numberWidth, rect.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
}

const DiffLine& lineAt(const DiffPaintContext& ctx, const DiffRow& row, int position) {
    // Indexes the document file by file, hunk by hunk and line by line; the caller picks which
    // position of the row to pass.
    return ctx.doc.files[row.file].hunks[row.hunk].lines[position];
}

} // namespace

namespace FileBlock {

void paintHeader(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect) {
    QPainter& p = ctx.painter;
    const DiffMetrics& m = ctx.metrics;
    const DiffFile& file = ctx.doc.files[row.file];
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const SelectiveRoundedShape shape{6, RectCorner::topLeft | RectCorner::topRight};
    // Only the top corners are rounded, and the half-pixel inset puts the antialiased edge on
    // pixel centres; the bottom edge is not inset so the header meets the row below.
    p.fillPath(shape.path(QRectF(rect).adjusted(0.5, 0.5, -0.5, 0)),
               DiffColours::at(ctx.colours.secondary, 0.08));
    p.restore();

    const int iconSize = 14;
    Symbols::icon(QStringLiteral("doc.text"))
        .paint(&p, QRect(rect.left() + 10, rect.center().y() - iconSize / 2, iconSize, iconSize));
    // The hunk count is measured and drawn first so the path can take whatever width is left.
    const QString count = DiffText::hunkCount(int(file.hunks.size()));
    p.setFont(m.system10);
    const int countWidth = int(std::ceil(QFontMetricsF(m.system10).horizontalAdvance(count)));
    p.setPen(ctx.colours.secondary);
    p.drawText(QRect(rect.right() - 10 - countWidth, rect.top(), countWidth, rect.height()),
               Qt::AlignRight | Qt::AlignVCenter, count);
    const int pathLeft = rect.left() + 10 + iconSize + 6;
    const int pathWidth = std::max(0, rect.right() - 10 - countWidth - 6 - pathLeft);
    p.setFont(m.mono13Semibold);
    p.setPen(ctx.colours.primary);
    const QString path = DiffText::fileTitle(file);
    // The path is elided in the middle so both its start and the file name stay visible.
    p.drawText(QRect(pathLeft, rect.top(), pathWidth, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(m.mono13Semibold).elidedText(path, Qt::ElideMiddle, pathWidth));
}

void paintOutline(const DiffPaintContext& ctx, const QRect& row, bool first, bool last) {
    QPainter& p = ctx.painter;
    const QColor colour = DiffColours::at(ctx.colours.secondary, 0.2);
    // Rows between the first and last only need the two side lines, drawn as plain one-pixel
    // fills.
    if (!first && !last) {
        p.fillRect(QRect(row.left(), row.top(), 1, row.height()), colour);
        p.fillRect(QRect(row.right(), row.top(), 1, row.height()), colour);
        return;
    }
    // The rounded ends, drawn a row at a time: tall strokes and fills cost far more.
    const QRect block = row.adjusted(0, first ? 0 : -12, 0, last ? 0 : 12);
    p.save();
    p.setClipRect(row);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(block).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.restore();
}

} // namespace FileBlock

namespace HunkBlock {

void paintBar(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect, int textLeft, int textRight,
              bool divider) {
    QPainter& p = ctx.painter;
    p.fillRect(rect, DiffColours::at(ctx.colours.blue, 0.06));
    // The divider is a one-pixel line across the top of the bar, drawn only when the caller asks
    // for it.
    if (divider)
        p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1),
                   DiffColours::at(ctx.colours.secondary, 0.2));
    const QString& header = ctx.doc.files[row.file].hunks[row.hunk].header;
    const int width = std::max(0, textRight - textLeft);
    p.setFont(ctx.metrics.mono11);
    p.setPen(ctx.colours.blue);
    // The header goes through display so tabs become spaces before it is measured for eliding.
    p.drawText(
        QRect(textLeft, rect.top(), width, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(ctx.metrics.mono11).elidedText(DiffLineText::display(header), Qt::ElideMiddle, width));
}

} // namespace HunkBlock

namespace UnifiedHunkLines {

QString sign(DiffLineKind kind) {
    switch (kind) {
    case DiffLineKind::added:
        return QStringLiteral("+");
    case DiffLineKind::removed:
        return QStringLiteral("-");
    default:
        // A no-newline marker is drawn as its own text, backslash and all, so the sign
        // column stays blank rather than showing the backslash a second time.
        return QStringLiteral(" ");
    }
}

// In unified rows, oldLine holds the position of the row's own line in its hunk.
void paintLine(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect, LineSelection selection) {
    QPainter& p = ctx.painter;
    const DiffMetrics& m = ctx.metrics;
    const DiffColours& c = ctx.colours;
    const DiffLine& line = lineAt(ctx, row, row.oldLine);
    QColor text = c.primary;
    const QString sign = UnifiedHunkLines::sign(line.kind);
    switch (line.kind) {
    case DiffLineKind::added:
        p.fillRect(rect, DiffColours::at(c.green, 0.1));
        text = c.green;
        break;
    case DiffLineKind::removed:
        p.fillRect(rect, DiffColours::at(c.red, 0.1));
        text = c.red;
        break;
    case DiffLineKind::noNewline:
        p.fillRect(rect, DiffColours::at(c.gray, 0.05));
        text = c.secondary;
        break;
    default:
        break;
    }
    const int numbers = m.numberWidth + m.numberGap;
    // The shaded gutter covers both number columns, including lines that have only one of the
    // numbers.
    p.fillRect(QRect(rect.left(), rect.top(), 2 * numbers, rect.height()),
               DiffColours::at(c.secondary, 0.04));
    drawNumber(ctx, line.oldLineNumber, rect.left(), rect);
    drawNumber(ctx, line.newLineNumber, rect.left() + numbers, rect);
    p.setPen(c.secondary);
    // The bold glyph advance centres the sign inside the sign column; if the glyph run refuses the
    // sign, it is drawn centred in that column as text instead.
    const QPointF signAt(rect.left() + 2 * numbers + (m.signWidth - m.glyphs12Bold.advance()) / 2,
                         rect.top() + (rect.height() - m.height12) / 2 + m.ascent12);
    if (!m.glyphs12Bold.draw(p, signAt, sign)) {
        p.setFont(m.mono12Bold);
        p.drawText(QRect(rect.left() + 2 * numbers, rect.top(), m.signWidth, rect.height()), Qt::AlignCenter,
                   sign);
    }

    QList<Mark> marks;
    // Only a paired line gets word marks; the removed line is always passed first, so for an added
    // line the partner in newLine goes before it and its own marks come from newSegments.
    if (row.paired && line.kind != DiffLineKind::noNewline) {
        const bool removed = line.kind == DiffLineKind::removed;
        const WordDiff::Result& r =
            removed ? ctx.words(row, row.oldLine, row.newLine) : ctx.words(row, row.newLine, row.oldLine);
        marks =
            removed
                ? segmentMarks(r.oldSegments, WordDiff::SegmentKind::removed, DiffColours::at(c.red, 0.35))
                : segmentMarks(r.newSegments, WordDiff::SegmentKind::added, DiffColours::at(c.green, 0.35));
    }
    drawText(ctx, DiffLineText::display(line.text), ctx.textColumns(0), rect, text, marks, selection);
}

} // namespace UnifiedHunkLines

namespace SideBySideHunkLines {

namespace {
// Paints one half of a split row; side 0 is the old file and side 1 the new one.
void paintCell(const DiffPaintContext& ctx, const DiffRow& row, int side, const QRect& rect,
               LineSelection selection, const WordDiff::Result* words) {
    QPainter& p = ctx.painter;
    const DiffMetrics& m = ctx.metrics;
    const DiffColours& c = ctx.colours;
    const int position = side == 0 ? row.oldLine : row.newLine;
    const TextColumns cols = ctx.textColumns(side);
    // The cell starts at the number column, which lies numberWidth + numberGap left of the text
    // clip.
    const int cellLeft = cols.clipLeft - m.numberWidth - m.numberGap;
    const QRect cell(cellLeft, rect.top(), cols.clipRight - cellLeft, rect.height());
    // A negative position means this side has no line in the row: the cell and its gutter are
    // greyed and nothing else is drawn.
    if (position < 0) {
        p.fillRect(cell, DiffColours::at(c.secondary, 0.05));
        p.fillRect(QRect(cellLeft, rect.top(), m.numberWidth + m.numberGap, rect.height()),
                   DiffColours::at(c.secondary, 0.04));
        return;
    }
    const DiffLine& line = lineAt(ctx, row, position);
    QColor text = c.primary;
    // Only a removed line on the old side or an added line on the new side gets a tint; context
    // lines keep the primary colour.
    if (side == 0 && line.kind == DiffLineKind::removed) {
        p.fillRect(cell, DiffColours::at(c.red, 0.1));
        text = c.red;
    } else if (side == 1 && line.kind == DiffLineKind::added) {
        p.fillRect(cell, DiffColours::at(c.green, 0.1));
        text = c.green;
    }
    p.fillRect(QRect(cellLeft, rect.top(), m.numberWidth + m.numberGap, rect.height()),
               DiffColours::at(c.secondary, 0.04));
    drawNumber(ctx, side == 0 ? line.oldLineNumber : line.newLineNumber, cellLeft, rect);
    QList<Mark> marks;
    if (words) {
        const QList<WordDiff::Segment>& segments = side == 0 ? words->oldSegments : words->newSegments;
        // With word segments present, the text returns to the primary colour and only the changed
        // segments carry the tint.
        if (!segments.isEmpty()) {
            text = c.primary;
            marks =
                side == 0
                    ? segmentMarks(segments, WordDiff::SegmentKind::removed, DiffColours::at(c.red, 0.35))
                    : segmentMarks(segments, WordDiff::SegmentKind::added, DiffColours::at(c.green, 0.35));
        }
    }
    drawText(ctx, DiffLineText::display(line.text), cols, rect, text, marks, selection);
}
} // namespace

void paintRow(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect, LineSelection oldSelection,
              LineSelection newSelection) {
    const WordDiff::Result* words = nullptr;
    // A paired row computes one word diff and hands the same result to both cells.
    if (row.paired)
        words = &ctx.words(row, row.oldLine, row.newLine);
    paintCell(ctx, row, 0, rect, oldSelection, words);
    paintCell(ctx, row, 1, rect, newSelection, words);
    // Same half as textColumns, so the divider lands in the pixel left between the two cells.
    const int half = (ctx.right - ctx.left - 1) / 2;
    ctx.painter.fillRect(QRect(ctx.left + half, rect.top(), 1, rect.height()),
                         DiffColours::at(ctx.colours.secondary, 0.2));
}

} // namespace SideBySideHunkLines

namespace DiffViewerPaint {

void paintNote(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect) {
    QPainter& p = ctx.painter;
    p.setFont(ctx.metrics.system12);
    p.setPen(ctx.colours.secondary);
    const QRect text = rect.adjusted(10, 0, -10, 0);
    // row.note indexes the row list's notes; a note longer than the row is cut at the right.
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(ctx.metrics.system12)
                   .elidedText(ctx.rows.notes[row.note], Qt::ElideRight, text.width()));
}

void paintRaw(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect, LineSelection selection) {
    // A raw line has no numbers or sign and spans the whole row; right() + 1 because QRect::right
    // is the last pixel inside the rect.
    const TextColumns cols{rect.left(), rect.right() + 1, qreal(rect.left() - ctx.hscroll)};
    // For raw rows row.note indexes the document's raw lines, and no word marks are drawn.
    drawText(ctx, DiffLineText::display(ctx.doc.rawLines[row.note]), cols, rect, ctx.colours.primary, {},
             selection);
}

} // namespace DiffViewerPaint
