/*
 * Implements a list view whose rows are drawn entirely by the callbacks in a Rows value, with icon
 * buttons on the hovered row. The inner Model holds only a row count, so the view asks Delegate
 * for sizes and painting, and Delegate forwards to Rows::height and Rows::paint. The view tracks
 * the hovered row itself in m_hovered, set on mouse moves, presses and leaving; buttons(),
 * buttonRect() and buttonAt() answer only for that row, so buttons exist only while the pointer is
 * over their row. A press on a button defers its action to the event loop.
 */
#include "HoverRowList.h"

#include "Services/TextUtilities.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

// Holds nothing but how many rows there are; data() is always empty because the owner paints from
// its own data.
class HoverRowList::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    // A full reset, so the view drops its items, and with them any row widgets, and asks for sizes
    // again.
    void reset(int count) {
        beginResetModel();
        m_count = count;
        endResetModel();
    }

private:
    int m_count = 0;
};

class HoverRowList::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(HoverRowList* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const bool known = index.row() >= 0 && index.row() < m_list->rowCount();
        // Height comes from Rows::height when it is set and the row is in range, else 24; the
        // width is the viewport's, so rows never extend sideways.
        const int h = known && m_list->m_rows.height ? m_list->m_rows.height(index.row()) : 24;
        return {m_list->viewport()->width(), h};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        if (row < 0 || row >= m_list->rowCount())
            return;
        // Hover is read from m_hovered rather than option.state, so it matches what buttonRect
        // answers.
        const bool hovered = row == m_list->m_hovered;
        ++m_list->m_paintedRows;
        painter->save();
        QRect rect = option.rect;
        const QList<RowButton> buttons =
            hovered && m_list->m_rows.buttons ? m_list->m_rows.buttons(row) : QList<RowButton>();
        // The tint marks the hovered row whenever the owner supplies a buttons callback, even if
        // this row returns none.
        if (hovered && m_list->m_rows.buttons) {
            QColor tint = SystemColors::primary(m_list->palette());
            tint.setAlphaF(0.05);
            painter->fillRect(rect, tint);
        }
        // The owner paints only left of the buttons, buttonSpacing short of the first one.
        if (!buttons.isEmpty())
            rect.setRight(m_list->buttonRect(row, 0).left() - buttonSpacing);
        if (m_list->m_rows.paint)
            m_list->m_rows.paint(*painter, rect, row, hovered);
        const QColor iconColour = SystemColors::primary(m_list->palette());
        // Each icon is inset 3 px per side, 14 px inside its 20 px button.
        for (int i = 0; i < buttons.size(); ++i)
            Symbols::paintTinted(*painter, m_list->buttonRect(row, i).adjusted(3, 3, -3, -3),
                                 buttons[i].symbol, iconColour);
        painter->restore();
    }

private:
    HoverRowList* m_list;
};

HoverRowList::HoverRowList(QWidget* parent) : QListView(parent) {
    m_model = new Model(this);
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::ClickFocus); // a click takes the keys from the editor; Tab passes it by
    setFrameShape(QFrame::NoFrame);
    // Tracking on both the view and its viewport makes moves arrive with no mouse button held,
    // which drives the hover.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows may differ in height, so every row's size hint is asked for.
    setUniformItemSizes(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void HoverRowList::setRows(Rows rows) {
    m_rows = std::move(rows);
}

void HoverRowList::showRows(int count) {
    // The hovered row is read before the reset and restored after it, dropped only when that row
    // no longer exists.
    const int hovered = m_hovered;
    m_model->reset(count);
    // The paint count starts over with each new set of rows.
    m_paintedRows = 0;
    // The pointer still rests where it was: the row under it stays hovered if it exists.
    m_hovered = hovered < count ? hovered : -1;
    viewport()->update();
}

void HoverRowList::setRowWidget(int row, QWidget* widget) {
    // Rows outside the list are ignored.
    if (row < 0 || row >= rowCount())
        return;
    setIndexWidget(m_model->index(row), widget);
}

void HoverRowList::relayout() {
    // Makes the view ask every row for its size hint again on its next layout.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

int HoverRowList::rowCount() const {
    return m_model->rowCount();
}

QList<RowButton> HoverRowList::buttons(int row) const {
    if (row < 0 || row >= rowCount() || row != m_hovered || !m_rows.buttons)
        return {};
    return m_rows.buttons(row);
}

// Buttons are right-aligned to the viewport, horizontalPadding in: with a 300 px viewport and two
// buttons, right = 288 and left = 288 - 40 - 2 = 246, so button 0 is at 246 and button 1 at 268,
// ending at 287; y centres the 20 px square on the row, 1 px lower.
QRect HoverRowList::buttonRect(int row, int index) const {
    if (row < 0 || row >= rowCount() || row != m_hovered || !m_rows.buttons)
        return {};
    // Each call asks Rows::buttons anew for the count.
    const int count = int(m_rows.buttons(row).size());
    if (index < 0 || index >= count)
        return {};
    const QRect rowRect = visualRect(m_model->index(row));
    const int right = viewport()->width() - horizontalPadding;
    const int left = right - count * buttonSize - (count - 1) * buttonSpacing;
    const int x = left + index * (buttonSize + buttonSpacing);
    return {x, rowRect.center().y() - buttonSize / 2 + 1, buttonSize, buttonSize};
}

int HoverRowList::buttonAt(int row, const QPoint& pos) const {
    if (row < 0 || row != m_hovered || !m_rows.buttons)
        return -1;
    const int count = int(m_rows.buttons(row).size());
    for (int i = 0; i < count; ++i)
        if (buttonRect(row, i).contains(pos))
            return i;
    return -1;
}

// Repaints only the row losing the hover and the row gaining it; the old row is checked against
// rowCount because rows may have been removed since it was hovered.
void HoverRowList::setHovered(int row) {
    if (row == m_hovered)
        return;
    const int old = m_hovered;
    m_hovered = row;
    if (old >= 0 && old < rowCount())
        viewport()->update(visualRect(m_model->index(old)));
    if (row >= 0)
        viewport()->update(visualRect(m_model->index(row)));
}

void HoverRowList::mouseMoveEvent(QMouseEvent* event) {
    // Outside every row indexAt gives an invalid index whose row is -1, which clears the hover.
    setHovered(indexAt(event->position().toPoint()).row());
}

void HoverRowList::leaveEvent(QEvent* event) {
    setHovered(-1);
    QListView::leaveEvent(event);
}

void HoverRowList::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = indexAt(pos).row();
    // Setting the hover first lets a press without a preceding move still find the row's buttons.
    setHovered(row);
    const int button = buttonAt(row, pos);
    if (event->button() == Qt::LeftButton && button >= 0) {
        // The action may rebuild this list: run it once the click is over.
        std::function<void()> action = m_rows.buttons(row).value(button).action;
        QTimer::singleShot(0, this, [action] {
            if (action)
                action();
        });
    }
    // Every press is accepted without calling QListView, so the base view's press handling is
    // skipped; release and double-click below do the same.
    event->accept();
}

void HoverRowList::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void HoverRowList::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

bool HoverRowList::viewportEvent(QEvent* event) {
    // Tooltip requests arrive at the viewport; a button's tooltip wins over the row's, and empty
    // text hides any tooltip being shown.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = indexAt(help->pos()).row();
        QString text;
        if (const int button = buttonAt(row, help->pos()); button >= 0)
            text = m_rows.buttons(row).value(button).tooltip;
        else if (row >= 0 && m_rows.tooltip)
            text = m_rows.tooltip(row);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), TextUtilities::plainToolTip(text), viewport());
        // Returning true keeps the base view from showing its own tooltip.
        return true;
    }
    // Leaving the viewport onto the scroll bar does not leave the view itself, so the hover is
    // cleared here as well as in leaveEvent.
    if (event->type() == QEvent::Leave)
        setHovered(-1);
    return QListView::viewportEvent(event);
}
