/*
 * Paints the minimap as background, a box over the visible lines, a cached image layer of bars,
 * then edges. The layer is tied to a BarsKey (size, pixel ratio, theme), the document and a line
 * count. For texts of up to immediateRedrawLines blocks it is redrawn on this thread when needed.
 * For longer texts paintBars asks onBarsWanted after the paint, and setRenderedBars takes an image
 * renderBars made elsewhere. linesChanged patches single rows in place while each bar owns its
 * rows and the line count holds; otherwise it invalidates the layer or marks it stale. Lines map
 * to blocks through TextMirror when the document has one, else one-to-one.
 */
#include "EditorMinimapView.h"

#include "Style/SystemColors.h"
#include "TextMirror.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

namespace {

// Replaces the colour's alpha rather than scaling it.
QColor withAlpha(const CodableColor& color, float alpha) {
    QColor c = color.toQColor();
    c.setAlphaF(alpha);
    return c;
}

} // namespace

EditorMinimapView::EditorMinimapView(QWidget* parent) : QWidget(parent), m_theme(EditorTheme::monokai()) {}

// The next paint rebuilds the layer, or asks for rendered bars for a long text.
void EditorMinimapView::invalidateBars() {
    m_barsValid = false;
    update();
}

void EditorMinimapView::textReplaced() {
    invalidateBars();
}

qsizetype EditorMinimapView::lineCount() const {
    const QTextDocument* document = textView ? textView->document() : nullptr;
    // Without a document the count is 1, so scale and clicks still divide by a non-zero count.
    if (!document)
        return 1;
    const TextMirror* mirror = TextMirror::of(document);
    return mirror ? mirror->lineCount() : document->blockCount();
}

QTextBlock EditorMinimapView::firstBlockOfLine(qsizetype line) const {
    // Its only caller, linesChanged, has already checked the text view and its document.
    const QTextDocument* document = textView->document();
    const TextMirror* mirror = TextMirror::of(document);
    const int block = mirror ? mirror->firstBlockOfLine(int(line)) : int(line);
    return document->findBlockByNumber(block);
}

qsizetype EditorMinimapView::lineOfBlock(int block) const {
    const TextMirror* mirror = textView ? TextMirror::of(textView->document()) : nullptr;
    return mirror ? mirror->lineOfBlock(block) : block;
}

EditorMinimapView::BarsKey EditorMinimapView::barsKey() const {
    return {size(), devicePixelRatioF(), m_theme};
}

bool EditorMinimapView::wantsRenderedBars() const {
    return textView && textView->document() && textView->document()->blockCount() > immediateRedrawLines;
}

void EditorMinimapView::setRenderedBars(const QImage& bars, const BarsKey& key, qsizetype lineCount) {
    // A key differing from the current one (a resize, ratio or theme change since the request)
    // drops the image; the next paint asks again.
    if (!(key == barsKey()) || bars.isNull() || !textView)
        return;
    m_bars = bars;
    m_barsDocument = textView->document();
    m_barsKey = key;
    m_barsLineCount = lineCount;
    // Scale comes from the rendered line count, which linesChanged later compares with the live
    // count.
    m_barsScale = MinimapGeometry::scale(key.size.height(), lineCount);
    m_barsValid = true;
    m_barsStale = false;
    update();
}

// Pieces of a line are gathered into `joined`, and each line's length and style give its bar.
QImage EditorMinimapView::renderBars(QStringView text, const BarsKey& key, qsizetype* lineCount,
                                     const std::vector<LineBreakKind>& breakKinds,
                                     const std::atomic_bool* stop) {
    // The `index`-th break of the text ends a line unless it only parts the pieces of a long one.
    auto endsLine = [&breakKinds](size_t index) {
        // With no kinds given, every break ends a line.
        return index >= breakKinds.size() || breakKinds[index] != LineBreakKind::piece;
    };
    const qsizetype breakTotal = LineBreakBridge::countBreaks(text).breaks;
    const auto kindsInText = breakKinds.begin() + std::min(qsizetype(breakKinds.size()), breakTotal);
    // Piece breaks among the text's breaks join lines: 5 breaks with 2 of them pieces give 1 + 5 -
    // 2 = 4 lines.
    qsizetype lines = 1 + breakTotal - std::count(breakKinds.begin(), kindsInText, LineBreakKind::piece);
    size_t breaks = 0;
    if (lineCount)
        *lineCount = lines;
    QImage image((QSizeF(key.size) * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // An empty size gives a null image, returned as it is.
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(key.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const double height = key.size.height();
    const double scale = MinimapGeometry::scale(height, lines);
    const qsizetype count = MinimapGeometry::barCount(height, lines, scale);
    const double barHeight = MinimapGeometry::barHeight(scale);
    QColor colours[5];
    barColours(key.theme, colours);
    qsizetype start = 0;
    breaks = 0;
    QString joined; // a line in pieces, without the separators between them
    // Where the next break from `from` on starts (the end of the text when none), and its length.
    const char16_t* units = text.utf16();
    auto nextBreak = [&](qsizetype from, int* length) {
        for (qsizetype i = from; i < text.size(); ++i) {
            // Code units strictly between '\r' and 0x85 are skipped without asking
            // LineBreakBridge.
            if (units[i] > u'\r' && units[i] < 0x85) // most characters: none of the breaks
                continue;
            if ((*length = LineBreakBridge::breakAt(text, i)) > 0)
                return i;
        }
        *length = 0;
        return text.size();
    };
    // At most `count` bars; the loop also ends once `start` passes the end of the text.
    for (qsizetype i = 0; i < count && start <= text.size(); ++i) {
        // The stop flag is read once every 4096 bars.
        if (stop && i % 4096 == 0 && stop->load(std::memory_order_relaxed))
            return QImage();
        qsizetype end = start;
        qsizetype lineStart = start;
        joined.clear();
        while (true) {
            int breakLength = 0;
            end = nextBreak(end, &breakLength);
            // `breaks` counts every break in text order, so its value indexes breakKinds; a piece
            // break continues the line.
            if (end >= text.size() || endsLine(breaks++)) {
                // At the end of the text the break length is 0, so start moves one past the end
                // and stops the outer loop; "ab\ncd" gives bars for "ab" (start 3) and "cd" (start
                // 6).
                start = end + std::max(breakLength, 1);
                break;
            }
            joined.append(text.mid(lineStart, end - lineStart));
            end += breakLength;
            lineStart = end;
        }
        QStringView line = text.mid(lineStart, end - lineStart);
        // Only a line in pieces reads from `joined`; a whole line stays a view into `text`.
        if (!joined.isEmpty()) {
            joined.append(line);
            line = joined;
        }
        const double barWidth = MinimapGeometry::barWidth(line.size(), key.size.width());
        const QColor& color = colours[int(MinimapGeometry::lineStyle(line))];
        if (barWidth > 0 && color.alpha() != 0)
            painter.fillRect(QRectF(2, MinimapGeometry::barTop(i, scale), barWidth, barHeight), color);
    }
    return image;
}

void EditorMinimapView::linesChanged(int firstBlock, int lastBlock) {
    // No valid layer: nothing to patch.
    if (!m_barsValid || !textView || !textView->document())
        return; // the next paint draws every bar anyway
    QTextDocument* document = textView->document();
    const qsizetype lineCount = this->lineCount();
    const double scale = m_barsScale;
    const double barHeight = MinimapGeometry::barHeight(scale);
    // Exact only while each bar has its own rows: otherwise a bar shares its pixels with its
    // neighbours, and lines that came or went move every bar below them.
    const bool ownRows = scale > 0 && scale * MinimapGeometry::lineHeight >= barHeight;
    // A changed line count or another document also rules out patching in place.
    if (!ownRows || lineCount != m_barsLineCount || m_barsDocument != document) {
        // A short text is redrawn at the next paint; a long one keeps showing its old layer,
        // flagged stale.
        if (document->blockCount() <= immediateRedrawLines)
            invalidateBars();
        else
            m_barsStale = true; // the pass that follows the edits brings every bar
        return;
    }
    const qsizetype count = MinimapGeometry::barCount(height(), lineCount, scale);
    const qsizetype firstLine = lineOfBlock(std::max(firstBlock, 0));
    // Lines below the last bar have no bar; a change wholly past the bars leaves first above last
    // and draws nothing.
    const qsizetype lastLine = std::min<qsizetype>(lineOfBlock(std::max(lastBlock, 0)), count - 1);
    if (firstLine > lastLine)
        return;
    QPainter layer(&m_bars);
    QColor colours[5];
    barColours(m_theme, colours);
    QTextBlock block = firstBlockOfLine(firstLine);
    for (qsizetype i = firstLine; i <= lastLine && block.isValid(); ++i) {
        const QRectF row(0, MinimapGeometry::barTop(i, scale), width(), barHeight);
        // Source mode with transparent clears the row's old pixels, which SourceOver would keep;
        // drawing then goes back to blending.
        layer.setCompositionMode(QPainter::CompositionMode_Source);
        layer.fillRect(row, Qt::transparent);
        layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // drawBar returns the block after the line, so a long line's pieces are used up and the
        // next row starts at the next line.
        block = drawBar(layer, block, i, scale, colours);
        // One extra pixel above and below covers a bar whose edges fall between pixels.
        update(row.toAlignedRect().adjusted(0, -1, 0, 1));
    }
}

void EditorMinimapView::setTheme(const EditorTheme& theme) {
    // Only repaints: the theme is part of BarsKey, so the paint finds the layer outdated and
    // rebuilds or requests it.
    if (theme == m_theme)
        return;
    m_theme = theme;
    update();
}

void EditorMinimapView::setVisibleLines(MinimapGeometry::VisibleLines lines) {
    if (lines == m_visibleLines)
        return;
    m_visibleLines = lines;
    update();
}

// Plain lines are white at half alpha, whatever the theme.
QColor EditorMinimapView::lineColor(const EditorTheme& theme, QStringView line) {
    switch (MinimapGeometry::lineStyle(line)) {
    case MinimapGeometry::LineStyle::empty:
        return Qt::transparent;
    case MinimapGeometry::LineStyle::comment:
        return withAlpha(theme.commentColor, 0.7f);
    case MinimapGeometry::LineStyle::string:
        return withAlpha(theme.stringColor, 0.7f);
    case MinimapGeometry::LineStyle::keyword:
        return withAlpha(theme.keywordColor, 0.8f);
    case MinimapGeometry::LineStyle::plain:
        break;
    }
    return QColor::fromRgbF(1, 1, 1, 0.5f);
}

void EditorMinimapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qsizetype lineCount = this->lineCount();
    // Scale comes from the current height and line count; bars are drawn over the box, and edges
    // over everything.
    PaintData data{painter, MinimapGeometry::scale(height(), lineCount), lineCount};
    paintBackground(data);
    if (textView) {
        paintVisibleBox(data);
        paintBars(data);
    }
    paintEdges(data);
}

void EditorMinimapView::paintBackground(PaintData& data) {
    data.painter.fillRect(rect(),
                          MinimapGeometry::background(m_theme.backgroundColor.toQColor(), m_theme.isDark));
    // A one-pixel line down the left edge in the line-number colour.
    data.painter.fillRect(QRectF(0, 0, 1, height()), withAlpha(m_theme.lineNumberColor, 0.4f));
}

void EditorMinimapView::paintVisibleBox(PaintData& data) {
    // No positive scale, no box.
    if (data.scale <= 0)
        return;
    const QColor box = m_theme.isDark ? QColor::fromRgbF(1, 1, 1, 0.1f) : QColor::fromRgbF(0, 0, 0, 0.08f);
    data.painter.fillRect(
        MinimapGeometry::visibleBox(m_visibleLines.first, m_visibleLines.last, data.scale, width()), box);
}

void EditorMinimapView::paintBars(PaintData& data) {
    // The bars change only with the text, the theme and the size, not with scrolling: they
    // are drawn into a layer, kept up to date line by line, and put over the background and
    // the box.
    const BarsKey key = barsKey();
    // Rebuilt when the key changed, the layer was invalidated, or none exists.
    if (!(key == m_barsKey) || !m_barsValid || m_bars.isNull()) {
        if (wantsRenderedBars() && onBarsWanted) {
            // A long text's bars are drawn off this thread; until they come, the old ones
            // (when drawn for this size) stand in.
            m_barsStale = true;
            // Repeated paints before the timer fires send a single request.
            if (!m_barsRequested) {
                m_barsRequested = true;
                // Runs after the paint, not inside it; with `this` as context it is dropped if the
                // widget is destroyed first.
                QTimer::singleShot(0, this, [this] {
                    m_barsRequested = false;
                    if (onBarsWanted)
                        onBarsWanted();
                });
            }
            // The old layer is shown only when drawn for the same size and document; otherwise
            // just background and box.
            if (!m_bars.isNull() && m_barsKey.size == key.size && m_barsDocument == textView->document())
                data.painter.drawImage(QPointF(0, 0), m_bars);
            return;
        }
        // Short text, or nobody to ask: every bar is drawn here, and the layer records what it was
        // drawn for.
        m_bars = QImage((QSizeF(key.size) * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_bars.setDevicePixelRatio(key.ratio);
        m_bars.fill(Qt::transparent);
        QPainter layer(&m_bars);
        drawBars(layer, data.scale, data.lineCount);
        m_barsDocument = textView ? textView->document() : nullptr;
        m_barsKey = key;
        m_barsScale = data.scale;
        m_barsLineCount = data.lineCount;
        m_barsValid = true;
        m_barsStale = false;
    }
    data.painter.drawImage(QPointF(0, 0), m_bars);
}

void EditorMinimapView::barColours(const EditorTheme& theme, QColor (&colours)[5]) {
    // One sample line of each style, in the order of LineStyle (a keyword needs a word after
    // it: a line is trimmed before it is classified).
    colours[0] = Qt::transparent;
    // Index = LineStyle value: empty, comment, string, keyword, plain.
    colours[1] = lineColor(theme, u"//");
    colours[2] = lineColor(theme, u"\"");
    colours[3] = lineColor(theme, u"let x");
    colours[4] = lineColor(theme, u"x");
}

QTextBlock EditorMinimapView::drawBar(QPainter& painter, const QTextBlock& block, qsizetype index,
                                      double scale, const QColor (&colours)[5]) {
    ++m_barsDrawn;
    QString line = block.text();
    QTextBlock next = block.next();
    // The pieces of a long line make one line, and one bar.
    const TextMirror* mirror = TextMirror::of(block.document());
    // Pieces are joined only when the mirror reports piece breaks.
    if (mirror && mirror->pieceBreakCount() > 0) {
        for (; LineBreakBridge::continuesLine(next); next = next.next())
            line += next.text();
    }
    // Counts the joined line's length, so the counter follows the lines redrawn.
    m_charactersRead += line.size();
    const double barWidth = MinimapGeometry::barWidth(line.size(), width());
    const QColor& color = colours[int(MinimapGeometry::lineStyle(line))];
    if (barWidth > 0 && color.alpha() != 0)
        painter.fillRect(
            QRectF(2, MinimapGeometry::barTop(index, scale), barWidth, MinimapGeometry::barHeight(scale)),
            color);
    return next;
}

void EditorMinimapView::drawBars(QPainter& painter, double scale, qsizetype lineCount) {
    if (!textView || !textView->document())
        return;
    // The loop also ends at the last block when the text has fewer lines than bars.
    const qsizetype count = MinimapGeometry::barCount(height(), lineCount, scale);
    QColor colours[5];
    barColours(m_theme, colours);
    // One bar per line of the user's text: a block, or the blocks of a long line's pieces.
    QTextBlock block = textView->document()->firstBlock();
    for (qsizetype i = 0; i < count && block.isValid(); ++i)
        block = drawBar(painter, block, i, scale, colours);
}

void EditorMinimapView::paintEdges(PaintData& data) {
    QColor divider = SystemColors::color(SystemColor::gray);
    divider.setAlphaF(0.3f);
    data.painter.setPen(QPen(divider, 1));
    // At x = 0.5 a one-pixel pen fills exactly the first pixel column.
    data.painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
    // The frame around the whole minimap, drawn over its content.
    data.painter.setPen(QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.3f), 1));
    data.painter.setBrush(Qt::NoBrush);
    // Inset half a pixel and one pixel narrower so the frame stays inside the widget.
    data.painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

void EditorMinimapView::selectLineAt(double y) {
    if (!textView || !textView->document())
        return;
    // MinimapGeometry::lineAt maps y to a line using the same height and line count the bars use.
    const int line = MinimapGeometry::lineAt(y, height(), lineCount());
    if (onLineSelected)
        onLineSelected(line);
}

void EditorMinimapView::mousePressEvent(QMouseEvent* event) {
    selectLineAt(event->position().y());
}

void EditorMinimapView::mouseMoveEvent(QMouseEvent* event) {
    // Dragging picks lines only while the left button is held.
    if (event->buttons() & Qt::LeftButton)
        selectLineAt(event->position().y());
}
