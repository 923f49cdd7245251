/*
 * A list view that gives every row the same height, taken from the delegate's size hint for row 0,
 * so positions are arithmetic: row r starts at r × height − scroll value, and the row at y is (y +
 * scroll value) / height. Painting walks only the rows inside the damaged rectangle. rowsInserted
 * only schedules updateGeometries through a 16 ms single-shot timer and repaints when new rows
 * land in view. scrollTo runs a pending update at once so the range is current. The hovered row is
 * kept as a persistent index and painted with State_MouseOver.
 */
#include "SearchResultList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

SearchResultList::SearchResultList(QWidget* parent) : QAbstractItemView(parent) {
    // Lets mouseMoveEvent follow the hovered row without a button held.
    setMouseTracking(true);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rangeUpdate.setSingleShot(true);
    // About one frame: any number of batches inside it cause a single range update.
    m_rangeUpdate.setInterval(16);
    connect(&m_rangeUpdate, &QTimer::timeout, this, &SearchResultList::updateGeometries);
}

int SearchResultList::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int SearchResultList::rowHeight() const {
    // 1 rather than 0 keeps the divisions in indexAt, moveCursor, rowsInserted and paintEvent from
    // dividing by zero.
    if (!model() || !itemDelegate())
        return 1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), 0);
    // Row 0's hint stands for every row; the delegate's height does not depend on the index, so an
    // empty model still yields one.
    return std::max(1, itemDelegate()->sizeHint(option, model()->index(0, 0, rootIndex())).height());
}

int SearchResultList::verticalOffset() const {
    return verticalScrollBar()->value();
}

QRect SearchResultList::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model())
        return {};
    const int height = rowHeight();
    // Example: height 60, scroll value 100, row 3 gives top 3 × 60 − 100 = 80.
    return {0, index.row() * height - verticalOffset(), viewport()->width(), height};
}

void SearchResultList::scrollTo(const QModelIndex& index, ScrollHint) {
    if (!index.isValid())
        return;
    if (m_rangeUpdate.isActive()) // the row may lie beyond the range of a frame ago
        updateGeometries();
    const QRect rect = visualRect(index);
    QScrollBar* bar = verticalScrollBar();
    // Scrolls only as far as needed: up by how far the row sits above the top, or down until its
    // bottom is the last line in view.
    if (rect.top() < 0)
        bar->setValue(bar->value() + rect.top());
    else if (rect.bottom() > viewport()->height())
        bar->setValue(bar->value() + rect.bottom() - viewport()->height() + 1);
}

QModelIndex SearchResultList::indexAt(const QPoint& point) const {
    if (!model() || point.y() < 0)
        return {};
    // Example: height 60, scroll 100, y 30 gives (30 + 100) / 60 = row 2; a row past the end gives
    // an invalid index.
    const int row = (point.y() + verticalOffset()) / rowHeight();
    return row < rowCount() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QModelIndex SearchResultList::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0)
        return {};
    // With no current row the move starts from row 0, so Down from nothing lands on row 1.
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const int page = std::max(1, viewport()->height() / rowHeight());
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row -= 1;
        break;
    case MoveDown:
    case MoveNext:
        row += 1;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    default:
        break;
    }
    // Clamped, so Page Up near the top stops at row 0 and Page Down or End at the last row.
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

void SearchResultList::updateGeometries() {
    // A direct call from resize or scrollTo does the pending work, so the timer is stopped here.
    m_rangeUpdate.stop();
    const int height = rowHeight();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(std::max(1, height / 3));
    bar->setPageStep(viewport()->height());
    // The whole list's height as a 64-bit product, clamped to what a scroll bar can hold.
    const qint64 total = qint64(rowCount()) * height;
    // Example: 1,000,000 rows of 60 px is 60,000,000 and fits; 50,000,000 rows would give
    // 3,000,000,000, past INT_MAX, and are clamped.
    bar->setRange(0, int(std::clamp<qint64>(total - viewport()->height(), 0, INT_MAX)));
    QAbstractItemView::updateGeometries();
}

void SearchResultList::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Only the scroll range changes (within a frame), and the rows in view, if any are new.
    if (!m_rangeUpdate.isActive())
        m_rangeUpdate.start();
    const int height = rowHeight();
    const int firstVisible = verticalOffset() / height;
    // Example: height 60, scroll 0, viewport 200: rows 0 to 3 are in view, so a batch of rows 5 to
    // 9 repaints nothing.
    const int lastVisible = (verticalOffset() + viewport()->height()) / height;
    if (start <= lastVisible && end >= firstVisible)
        viewport()->update();
    QAbstractItemView::rowsInserted(parent, start, end);
}

void SearchResultList::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

void SearchResultList::paintEvent(QPaintEvent* event) {
    if (!model() || !itemDelegate())
        return;
    QPainter painter(viewport());
    const int height = rowHeight();
    const int rows = rowCount();
    // Only rows met by the damaged rectangle are painted; with no rows, last is −1 and the loop
    // does not run.
    const int first = std::max(0, (verticalOffset() + event->rect().top()) / height);
    const int last = std::min(rows - 1, (verticalOffset() + event->rect().bottom()) / height);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = QRect(0, row * height - verticalOffset(), viewport()->width(), height);
        // Reset for each row, so one row's hover state does not carry to the next.
        option.state = QStyle::State_Enabled;
        if (index == m_hovered)
            option.state |= QStyle::State_MouseOver;
        itemDelegate()->paint(&painter, option, index);
    }
}

void SearchResultList::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex under = indexAt(event->position().toPoint());
    // The old and new rows are repainted only when the hovered row changes, not on every move.
    if (under != QModelIndex(m_hovered)) {
        if (m_hovered.isValid())
            viewport()->update(visualRect(m_hovered));
        m_hovered = under;
        if (under.isValid())
            viewport()->update(visualRect(under));
    }
    QAbstractItemView::mouseMoveEvent(event);
}

void SearchResultList::leaveEvent(QEvent* event) {
    if (m_hovered.isValid())
        viewport()->update(visualRect(m_hovered));
    // Cleared so no row keeps its hover colour after the mouse has left.
    m_hovered = QPersistentModelIndex();
    QAbstractItemView::leaveEvent(event);
}
