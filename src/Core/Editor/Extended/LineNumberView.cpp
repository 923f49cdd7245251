/*
 * Draws an editor gutter beside an EditorTextView: a line number for each visible row, a dot for
 * bookmarked lines, and a fold chevron where a foldable region starts. setTextView hooks the
 * view's updateRequest and cursorPositionChanged signals so that scrolling and caret moves repaint
 * the gutter. The rows come from GutterRows for the visible part of the view, and both painting
 * and clicks work from them. Clicks in the right-hand fold column fold or unfold through
 * codeFoldingManager, and clicks in the left strip toggle a bookmark. Bookmarks live in an ordered
 * set of line numbers, so next and previous are plain set lookups.
 */
#include "LineNumberView.h"

#include "Core/Editor/GutterRows.h"
#include "Services/NotificationHub.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>

LineNumberView::LineNumberView(QWidget* parent) : QWidget(parent), font(Fonts::monospaced(11)) {}

// Connections to an earlier view are dropped first, so that view no longer repaints this gutter.
// Passing null leaves the gutter with no rows.
void LineNumberView::setTextView(EditorTextView* textView) {
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_textView = textView;
    if (textView) {
        auto redraw = [this] { update(); };
        m_connections << connect(textView, &QPlainTextEdit::updateRequest, this, redraw)
                      << connect(textView, &QPlainTextEdit::cursorPositionChanged, this, redraw);
    }
    update();
}

void LineNumberView::toggleBookmark(int line) {
    // erase returns how many it removed, and 0 means the line was absent, so it is added instead:
    // toggling twice restores the set. The notification carries the line but not whether it was
    // added or removed.
    if (!m_bookmarks.erase(line))
        m_bookmarks.insert(line);
    update();
    NotificationHub::shared().post(NotificationName::bookmarksChanged, QVariant::fromValue<QObject*>(this),
                                   {{"line", line}});
}

// Clearing an empty set neither repaints nor notifies, and unlike toggleBookmark this posts no
// notification.
void LineNumberView::clearAllBookmarks() {
    if (m_bookmarks.empty())
        return;
    m_bookmarks.clear();
    update();
}

std::optional<int> LineNumberView::nextBookmark(int line) const {
    // upper_bound gives the first bookmark greater than `line`. With {3, 8}, nextBookmark(3) is 8
    // and nextBookmark(8) is none.
    const auto it = m_bookmarks.upper_bound(line);
    return it == m_bookmarks.end() ? std::nullopt : std::optional<int>(*it);
}

std::optional<int> LineNumberView::previousBookmark(int line) const {
    // lower_bound finds the first bookmark >= line, and the one before it is the greatest one
    // below. With {3, 8}, previousBookmark(8) is 3 and previousBookmark(3) is none.
    auto it = m_bookmarks.lower_bound(line);
    if (it == m_bookmarks.begin())
        return std::nullopt;
    return *--it;
}

QList<GutterGeometry::Row> LineNumberView::visibleRows() const {
    return m_textView ? GutterRows::visibleRows(*m_textView, *this) : QList<GutterGeometry::Row>{};
}

// A linear scan over every region, run once per visible row while painting. It returns the first
// region whose start matches; with no manager it returns none, so callers only reach the manager
// when one is set.
std::optional<FoldableRegion> LineNumberView::regionStartingAt(int line) const {
    if (!codeFoldingManager)
        return std::nullopt;
    for (const FoldableRegion& region : codeFoldingManager->foldableRegions())
        if (region.startLine == line)
            return region;
    return std::nullopt;
}

int LineNumberView::currentLine() const {
    if (!m_textView)
        return 0;
    // selectionStart is the smaller end, so a selection dragged upward still marks its top line.
    // blockNumber is zero-based, and the +1 makes it comparable with row.line.
    return m_textView->document()->findBlock(m_textView->textCursor().selectionStart()).blockNumber() + 1;
}

void LineNumberView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), backgroundColor);
    const double w = width();
    const QList<GutterGeometry::Row> rows = visibleRows();
    const int current = currentLine();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (const GutterGeometry::Row& row : rows) {
        if (m_bookmarks.contains(row.line)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(SystemColors::color(SystemColor::blue));
            // A 6×6 dot, 2 px from the left edge and centred in the row: a row at top 40 that is
            // 16 high puts the dot's top at 45.
            painter.drawEllipse(QRectF(2, row.top + (row.height - 6) / 2, 6, 6));
        }
        if (showFoldingIndicators) {
            if (const auto region = regionStartingAt(row.line))
                drawFoldingIndicator(painter, row, codeFoldingManager->isFolded(*region));
        }
        const QString number = QString::number(row.line);
        const double textWidth = metrics.horizontalAdvance(number);
        painter.setPen(row.line == current ? currentLineColor : textColor);
        // Centres the font's height in the row. For top 40, height 16, a metrics height of 14 and
        // an ascent of 11, the baseline is 40 + 1 + 11 = 52.
        const double baseline = row.top + (row.height - metrics.height()) / 2 + metrics.ascent();
        // Numbers are right-aligned 22 px from the edge, clear of the 14 px fold column. In a 50
        // px gutter, a number 14 px wide starts at x = 14.
        painter.drawText(QPointF(w - numberRightInset - textWidth, baseline), number);
    }
    // With antialiasing off and x at w − 0.5, the 1 px border fills exactly the last pixel column
    // instead of blurring over two.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgbF(0.3f, 0.3f, 0.3f), 1));
    painter.drawLine(QPointF(w - 0.5, 0), QPointF(w - 0.5, height()));
}

void LineNumberView::drawFoldingIndicator(QPainter& painter, const GutterGeometry::Row& row, bool folded) {
    // A 10×10 box 2 px inside the fold column's left edge, centred vertically in the row.
    const QRectF box(width() - foldingAreaWidth + 2, row.top + (row.height - 10) / 2, 10, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.25f, 0.25f, 0.25f));
    painter.drawRoundedRect(box, 2, 2);
    const QPointF c = box.center();
    QPainterPath chevron;
    // Folded draws a chevron pointing right; unfolded draws a "v" pointing down.
    if (folded) {
        chevron.moveTo(c.x() - 1.5, c.y() - 3);
        chevron.lineTo(c.x() + 1.5, c.y());
        chevron.lineTo(c.x() - 1.5, c.y() + 3);
    } else {
        chevron.moveTo(c.x() - 3, c.y() - 1.5);
        chevron.lineTo(c.x(), c.y() + 1.5);
        chevron.lineTo(c.x() + 3, c.y() - 1.5);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
}

void LineNumberView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // A click below the last row or above the first maps to no row and does nothing.
    const auto row = GutterGeometry::rowAt(visibleRows(), at.y());
    if (!row)
        return;
    // The fold column, the rightmost 14 px, is tested first. A click there on a row with no region
    // still repaints. Only the leftmost 12 px toggle bookmarks, and clicks between the two strips
    // are ignored.
    if (at.x() >= width() - foldingAreaWidth) {
        if (const auto region = regionStartingAt(row->line)) {
            if (codeFoldingManager->isFolded(*region))
                codeFoldingManager->unfold(*region);
            else
                codeFoldingManager->fold(*region);
        }
        update();
    } else if (at.x() < bookmarkHitWidth) {
        toggleBookmark(row->line);
    }
}
