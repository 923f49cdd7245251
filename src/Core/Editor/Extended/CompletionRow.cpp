/*
 * Paints one suggestion row at a fixed height, with a coloured type badge, the elided text and a
 * right-aligned detail, and turns a left click into the clicked signal.
 */
#include "CompletionRow.h"

#include "AutoCompleteView.h"
#include "Style/SystemColors.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// The system's fixed-pitch font at an exact pixel size, for the badge letter and the suggestion
// text.
QFont monospaced(int pixelSize, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
} // namespace

CompletionRow::CompletionRow(const CompletionItem& item, bool isSelected, QWidget* parent)
    : QWidget(parent), m_item(item), m_isSelected(isSelected) {
    // Every row is exactly CompletionRow::height tall, the figure the view's scrolling and the
    // window's sizing compute with.
    setFixedHeight(height);
}

void CompletionRow::setSelected(bool selected) {
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    // Repaints only on a real change, since followSelection calls this for every row on each move.
    update();
}

void CompletionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isSelected) {
        QColor accent = SystemColors::accent(palette());
        accent.setAlphaF(0.3f);
        // Inside the list's rounded corners, as the list's own background is.
        QPainterPath band;
        band.addRect(QRectF(rect()));
        // Clipping the band to the list's outline keeps the highlight of the first or last row
        // inside the list's rounded corners.
        painter.fillPath(band.intersected(AutoCompleteView::outline(*this)), accent);
    }
    const QRect content = rect().adjusted(8, 4, -8, -4);
    // Badge: the type's letter on its colour.
    const QRectF badge(content.left(), content.center().y() - 8.5, 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CompletionItem::badgeColor(m_item.type));
    painter.drawRoundedRect(badge, 4, 4);
    painter.setPen(Qt::white);
    painter.setFont(monospaced(10, true));
    painter.drawText(badge, Qt::AlignCenter, CompletionItem::badgeLetter(m_item.type));

    QFont detailFont = font();
    detailFont.setPixelSize(10);
    const int detailWidth = QFontMetrics(detailFont).horizontalAdvance(m_item.detail);
    const QRect detailRect(content.right() - detailWidth, content.top(), detailWidth, content.height());
    // The text gets what remains between the badge and the detail, 8 pixels clear of each, and is
    // elided at its end so it never runs into the detail.
    const QRect textRect(int(badge.right()) + 8, content.top(),
                         detailRect.left() - 8 - int(badge.right()) - 8, content.height());
    painter.setPen(SystemColors::primary(palette()));
    painter.setFont(monospaced(12, false));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_item.text, Qt::ElideRight, textRect.width()));
    painter.setPen(SystemColors::secondary(palette()));
    painter.setFont(detailFont);
    painter.drawText(detailRect, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, m_item.detail);
}

void CompletionRow::mousePressEvent(QMouseEvent* event) {
    // Only the left button activates a row; other buttons go on to the default handling.
    if (event->button() == Qt::LeftButton) {
        emit clicked();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
