#pragma once

#include "Features/SourceControl/DiffRows.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPalette>
#include <QRawFont>
#include <QRect>
#include <array>
#include <functional>

class QPainter;

// Draws printable ASCII in one monospaced font from a table of glyphs, without the text
// layout that drawText runs for every call: most diff lines are ASCII, and layout is
// most of the cost of a page.
class AsciiGlyphs {
public:
    AsciiGlyphs() = default;
    explicit AsciiGlyphs(const QFont& font);
    // False, with nothing drawn, when the text holds other characters or the font is not
    // monospaced.
    bool draw(QPainter& painter, const QPointF& baseline, QStringView text) const;
    bool isUsable() const { return m_usable; }
    qreal advance() const { return m_advance; }

private:
    QRawFont m_font;
    std::array<quint32, 128> m_glyphs{};
    qreal m_advance = 0;
    bool m_usable = false;
};

// Sizes and fonts of the diff viewer's rows.
struct DiffMetrics {
    AsciiGlyphs glyphs12, glyphs12Bold, glyphs10;
    QFont mono12, mono12Bold, mono10, mono11, mono13Semibold, system10, system12;
    qreal charWidth = 7;
    qreal ascent12 = 10, height12 = 14, ascent10 = 8, height10 = 12;
    int lineHeight = 18; // a line row, and a blank side-by-side cell
    int fileHeaderHeight = 32;
    int hunkBarHeight = 26;
    int noteHeight = 26;
    int fileGap = 12; // between file blocks, and below the last
    int margin = 12;
    int numberWidth = 36; // each line number, with numberGap after it
    int numberGap = 4;
    int signWidth = 16;
    int textPadding = 6;

    static DiffMetrics make();
    int height(DiffRowKind kind) const;
};

struct DiffColours {
    QColor primary, secondary, red, green, blue, gray, highlight;
    static DiffColours from(const QPalette& palette);
    static QColor at(QColor colour, qreal opacity); // the colour's own alpha times opacity
};

// Where the text of a row lies across the viewport: clipped to [clipLeft, clipRight),
// drawn from `origin` (which moves with the sideways scroll).
struct TextColumns {
    int clipLeft = 0;
    int clipRight = 0;
    qreal origin = 0;
};

// A selected range of a row's displayed text (display indices; `to` -1: to the end).
struct LineSelection {
    qsizetype from = -1;
    qsizetype to = -1;
    bool active() const { return from >= 0; }
};

// What every paint step shares.
struct DiffPaintContext {
    QPainter& painter;
    const DiffDocument& doc;
    const DiffRowList& rows;
    const DiffMetrics& metrics;
    const DiffColours& colours;
    DiffViewMode mode;
    int left = 0;  // the file blocks' left edge in viewport coordinates
    int right = 0; // and their right edge
    int hscroll = 0;
    // The word marks of a removed line and the added line it pairs with, by their
    // positions in the row's hunk (cached per diff).
    std::function<const WordDiff::Result&(const DiffRow& row, int removed, int added)> words;

    TextColumns textColumns(int side) const; // side 0: unified or old, 1: new
};

// How a line's text is shown: without a trailing carriage return, tabs expanded.
namespace DiffLineText {
inline constexpr qsizetype longLine = 2000; // longer lines are laid out by fixed advance
QString display(QStringView source);
qsizetype sourceIndex(QStringView source, qsizetype displayIndex);
qreal xOf(const QString& display, qsizetype index, const QFontMetricsF& fm, qreal charWidth);
qsizetype indexAt(const QString& display, qreal x, const QFontMetricsF& fm, qreal charWidth);
} // namespace DiffLineText

namespace FileBlock {
void paintHeader(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect);
// The block's outline where it crosses one row (`first`: the header, `last`: the last row).
void paintOutline(const DiffPaintContext& ctx, const QRect& row, bool first, bool last);
} // namespace FileBlock

namespace HunkBlock {
// The header text runs from textLeft to textRight (the buttons lie outside it).
void paintBar(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect, int textLeft, int textRight,
              bool divider);
} // namespace HunkBlock

namespace UnifiedHunkLines {
// What the sign column shows for a line of `kind`.
QString sign(DiffLineKind kind);
void paintLine(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect, LineSelection selection);
} // namespace UnifiedHunkLines

namespace SideBySideHunkLines {
void paintRow(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect, LineSelection oldSelection,
              LineSelection newSelection);
}

namespace DiffViewerPaint {
void paintNote(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect);
void paintRaw(const DiffPaintContext& ctx, const DiffRow& row, const QRect& rect, LineSelection selection);
} // namespace DiffViewerPaint
