/*
 * A read-only, scrolling view of the rows of an OutputBlocks, laid out one row at a time with
 * QTextLayout and wrapped to the viewport width. The vertical scroll bar counts rows, not pixels.
 * Its value is the index of the top row, and its maximum is the top row that shows the end.
 * Selection ends are kept as row numbers, not indices. m_firstNumber converts between the two, so
 * rows dropped from the front shift indices without moving the selection. After the text changes,
 * textChanged must be called to renumber, rescale the bar and keep the view in place.
 */
#include "OutputTextView.h"

#include "Services/OutputBlocks.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <limits>

namespace {

// The text sits 12 px in from each side and 8 px below the top; the same 8 px is kept free at the
// bottom when fitting the end.
constexpr int sideMargin = 12;
constexpr int topMargin = 8;

} // namespace

OutputTextView::OutputTextView(const OutputBlocks& text, QWidget* parent)
    : QAbstractScrollArea(parent), m_text(text) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    // The background is drawn in the palette's Base colour.
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // One step of the bar is one row.
    verticalScrollBar()->setSingleStep(1);
    // Painting starts at the bar's value, so any scroll only needs a repaint; nothing is moved by
    // pixels.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

OutputTextView::~OutputTextView() = default;

void OutputTextView::setPlaceholderText(const QString& text) {
    m_placeholder = text;
    viewport()->update();
}

QString OutputTextView::toPlainText() const {
    return m_text.text();
}

int OutputTextView::textWidth() const {
    // At least 1, so a view squeezed to nothing still wraps and lays out.
    return std::max(1, viewport()->width() - 2 * sideMargin);
}

std::unique_ptr<QTextLayout> OutputTextView::layoutRow(qsizetype row) const {
    ++m_rowsLaidOut;
    auto layout = std::make_unique<QTextLayout>(m_text.row(row), font());
    QTextOption option;
    // Long words with no break point are split anywhere rather than overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const qreal spacing = fontMetrics().lineSpacing();
    layout->beginLayout();
    qreal y = 0;
    // Every line gets the full text width and sits one line spacing below the last. With a spacing
    // of 15, three lines sit at y 0, 15 and 30.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(textWidth());
        line.setPosition(QPointF(0, y));
        y += spacing;
    }
    layout->endLayout();
    return layout;
}

int OutputTextView::rowHeight(qsizetype row) const {
    // Rows that cannot reach the edge take one line without being laid out.
    const QString text = m_text.row(row);
    // Quick path: a row counts as one line if it would fit even at twice the width of 'M' per
    // character, and has no tab and no character from U+1100 up. With 'M' 8 px wide and 600 px of
    // room, that covers rows of up to 37 characters, since 37×16 = 592.
    if (text.size() * 2 * fontMetrics().horizontalAdvance(QLatin1Char('M')) <= textWidth()) {
        bool simple = true;
        for (QChar c : text)
            simple = simple && c.unicode() < 0x1100 && c != u'\t';
        if (simple)
            return fontMetrics().lineSpacing();
    }
    // An empty row has no lines but still takes one line's height.
    return std::max(1, layoutRow(row)->lineCount()) * fontMetrics().lineSpacing();
}

qsizetype OutputTextView::lastTopRow() const {
    // The top row that shows the end: the rows from the last one up that fill the view.
    const qsizetype rows = m_text.rowCount();
    const int room = viewport()->height() - 2 * topMargin;
    int height = 0;
    // Heights are added from the last row up until they pass the room; the row below the one that
    // overflowed is the top. With 100 px of room and 20 px rows, the sixth row from the end
    // overflows, so the fifth from the end is the top. min keeps the last row as the top even if
    // it alone is taller than the view. If every row fits, the top is 0.
    for (qsizetype row = rows - 1; row >= 0; --row) {
        height += rowHeight(row);
        if (height > room)
            return std::min(rows - 1, row + 1);
    }
    return 0;
}

void OutputTextView::updateRange() {
    QScrollBar* bar = verticalScrollBar();
    // Row counts past the int range are clamped for the scroll bar.
    const int last = int(std::min<qsizetype>(lastTopRow(), std::numeric_limits<int>::max()));
    bar->setRange(0, last);
    // The page step is measured in lines, not rows. With 300 px of height and a spacing of 15, it
    // is (300−16)/15 = 18.
    bar->setPageStep(std::max(1, (viewport()->height() - 2 * topMargin) / fontMetrics().lineSpacing()));
}

bool OutputTextView::showsEnd() const {
    // The view shows the end when the bar is at its maximum, which is also true when the bar has
    // no range.
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

qsizetype OutputTextView::rowNumber(qsizetype row) const {
    return m_firstNumber + row;
}

qsizetype OutputTextView::rowIndex(qsizetype number) const {
    return number - m_firstNumber;
}

void OutputTextView::textChanged(bool followEnd) {
    QScrollBar* bar = verticalScrollBar();
    // The top row is remembered by number before renumbering, so the same row can stay on top
    // afterwards.
    const qsizetype topNumber = rowNumber(bar->value());
    // When the text reports dropped rows, index 0 is numbered one below firstRowNumber.
    m_firstNumber = m_text.firstRowNumber() - (m_text.hasDropped() ? 1 : 0);
    // If the text is empty, or the earlier end of the selection has fallen off the front, the
    // selection collapses to the first row.
    if (m_text.rowCount() == 0 || rowIndex(std::min(m_anchor.row, m_cursor.row)) < 0)
        m_anchor = m_cursor = Position{m_firstNumber, 0};
    // Signals are blocked so that changing the range and value does not repaint each step; one
    // update follows at the end.
    const QSignalBlocker quiet(bar);
    updateRange();
    if (followEnd)
        bar->setValue(bar->maximum());
    else
        bar->setValue(int(std::clamp<qsizetype>(rowIndex(topNumber), 0, bar->maximum())));
    viewport()->update();
}

void OutputTextView::resizeEvent(QResizeEvent* event) {
    // The end is checked before the resize, which changes the maximum; a view that showed the end
    // keeps showing it.
    const bool atEnd = showsEnd();
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    if (atEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void OutputTextView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes line spacing and wrapping, and with them the row heights the range
    // depends on.
    if (event->type() == QEvent::FontChange)
        updateRange();
}

void OutputTextView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& p = palette();
    // With no text, the placeholder is drawn on one line in the PlaceholderText colour.
    if (m_text.isEmpty()) {
        painter.setPen(p.color(QPalette::PlaceholderText));
        painter.drawText(QRect(sideMargin, topMargin, textWidth(), fontMetrics().lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_placeholder);
        return;
    }
    painter.setPen(p.color(QPalette::Text));
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    QTextCharFormat selected;
    selected.setBackground(p.brush(QPalette::Highlight));
    selected.setForeground(p.brush(QPalette::HighlightedText));
    const qsizetype rows = m_text.rowCount();
    int y = topMargin;
    // Rows are laid out from the top row until one starts below the viewport.
    for (qsizetype row = verticalScrollBar()->value(); row < rows && y < viewport()->height(); ++row) {
        const auto layout = layoutRow(row);
        QList<QTextLayout::FormatRange> selections;
        const qsizetype number = rowNumber(row);
        if (hasSelection() && number >= from.row && number <= to.row) {
            const qsizetype start = number == from.row ? from.column : 0;
            // A selection that goes on past this row covers its line break as well.
            const qsizetype end = number == to.row ? to.column : layout->text().size() + 1;
            // An empty range, such as a selection ending at column 0 of this row, adds no format.
            if (end > start)
                selections.append({int(start), int(end - start), selected});
        }
        layout->draw(&painter, QPointF(sideMargin, y), selections);
        // y moves on exactly as rowHeight measures, one spacing per line and at least one.
        y += std::max(1, layout->lineCount()) * fontMetrics().lineSpacing();
    }
}

OutputTextView::Position OutputTextView::positionAt(QPoint point) const {
    const qsizetype rows = m_text.rowCount();
    if (rows == 0)
        return Position{m_firstNumber, 0};
    int y = topMargin;
    qsizetype row = verticalScrollBar()->value();
    // Above the margin, the point maps to the start of the top row.
    if (point.y() < topMargin)
        return Position{rowNumber(row), 0};
    for (; row < rows; ++row) {
        const auto layout = layoutRow(row);
        const int height = std::max(1, layout->lineCount()) * fontMetrics().lineSpacing();
        // The last row takes every point below the rows as well.
        if (point.y() < y + height || row == rows - 1) {
            const int lineIndex =
                std::clamp((point.y() - y) / fontMetrics().lineSpacing(), 0, layout->lineCount() - 1);
            const QTextLine line = layout->lineAt(lineIndex);
            // Below the last row, the point maps to the end of that row.
            if (point.y() >= y + height)
                return Position{rowNumber(row), layout->text().size()};
            return Position{rowNumber(row), line.xToCursor(point.x() - sideMargin)};
        }
        y += height;
    }
    return Position{rowNumber(rows - 1), m_text.row(rows - 1).size()};
}

void OutputTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_cursor = positionAt(event->position().toPoint());
    // Without Shift, the anchor moves to the click; with Shift, it stays and the selection
    // extends.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_cursor;
    viewport()->update();
}

void OutputTextView::mouseMoveEvent(QMouseEvent* event) {
    // Moves count only while the left button is held.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Dragging past an edge scrolls a row at a time.
    QScrollBar* bar = verticalScrollBar();
    // Each move event past an edge scrolls one row; setValue keeps the bar inside its range.
    if (event->position().y() < 0)
        bar->setValue(bar->value() - 1);
    else if (event->position().y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    m_cursor = positionAt(event->position().toPoint());
    viewport()->update();
}

void OutputTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click selects the row under the pointer.
    const Position at = positionAt(event->position().toPoint());
    m_anchor = Position{at.row, 0};
    // The anchor goes to column 0 and the cursor to the row's length, without its line break.
    m_cursor = Position{at.row, m_text.row(rowIndex(at.row)).size()};
    viewport()->update();
}

void OutputTextView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        bar->setValue(0);
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        bar->setValue(bar->maximum());
    } else {
        // Other keys go to the scroll area and are not accepted here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void OutputTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("Copy"), this, &OutputTextView::copy);
    // Copy stays in the menu but is disabled when nothing is selected.
    copyAction->setEnabled(hasSelection());
    menu.addAction(tr("Select All"), this, &OutputTextView::selectAll);
    menu.exec(event->globalPos());
}

void OutputTextView::selectAll() {
    const qsizetype rows = m_text.rowCount();
    m_anchor = Position{m_firstNumber, 0};
    // The cursor goes to the end of the last row; with no rows, both ends are the first position.
    m_cursor = rows == 0 ? m_anchor : Position{rowNumber(rows - 1), m_text.row(rows - 1).size()};
    viewport()->update();
}

QString OutputTextView::selectedText() const {
    if (!hasSelection())
        return {};
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    QString text;
    for (qsizetype number = from.row; number <= to.row; ++number) {
        // The rows as received, with their own line breaks.
        const QString row = m_text.rowWithBreak(rowIndex(number));
        // Columns are clamped to the row with its break, so a selection that runs on past a row
        // copies that row's line break too.
        const qsizetype start = number == from.row ? std::min(from.column, row.size()) : 0;
        const qsizetype end = number == to.row ? std::min(to.column, row.size()) : row.size();
        text += QStringView(row).sliced(start, std::max<qsizetype>(0, end - start));
    }
    return text;
}

void OutputTextView::copy() const {
    // Without a selection, the clipboard is left as it was.
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}
