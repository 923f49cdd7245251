#include "UnusualList.h"

#include "Services/TextUtilities.h"
#include "Style/Fonts.h"

#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>

using TextUtilities::plainToolTip;

namespace {

// Rows shown before the list scrolls.
constexpr int visibleRows = 8;

} // namespace

UnusualList::UnusualList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("unusualList"));
    setFont(Fonts::monospaced(10));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::TabFocus);
    setUniformItemSizes(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void UnusualList::setEntries(const QStringList& entries) {
    if (entries == this->entries())
        return;
    clear();
    // Item text is painted as plain text; each entry was made one line by the service.
    // A line wider than the list scrolls sideways, and its tooltip holds it whole.
    for (const QString& entry : entries) {
        auto* row = new QListWidgetItem(entry, this);
        row->setToolTip(plainToolTip(entry));
    }
    updateGeometry();
}

QStringList UnusualList::entries() const {
    QStringList lines;
    for (int row = 0; row < count(); ++row)
        lines << item(row)->text();
    return lines;
}

QSize UnusualList::sizeHint() const {
    const int rows = std::clamp(count(), 1, visibleRows);
    const int rowHeight = count() > 0 ? sizeHintForRow(0) : QFontMetrics(font()).height();
    const int scrollBar = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->sizeHint().height() : 0;
    return {QListWidget::sizeHint().width(), rows * rowHeight + 2 * frameWidth() + scrollBar + 2};
}
