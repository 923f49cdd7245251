/*
 * A checkable tool button that paints itself as one segment of a picker. The fill depends on the
 * button's state. When chosen and enabled, it uses the prominent-button colours. When chosen but
 * disabled, it uses Highlight. Otherwise it uses Button, shaded while hovered. The label colour is
 * chosen in the same way. The width is fixed at construction, and the height comes from the font.
 */
#include "SegmentButton.h"

#include "Style/ProminentButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

SegmentButton::SegmentButton(const QString& title, const QString& objectName, int width, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(objectName);
    setText(title);
    setCheckable(true);
    // Fixed, so that the segments of a picker stay the width given by the caller.
    setFixedWidth(width);
    // Without WA_Hover, moving the mouse over the button would not repaint it, and the hover
    // shading would not show.
    setAttribute(Qt::WA_Hover);
}

QSize SegmentButton::sizeHint() const {
    // One text line plus 8, so the height follows the font.
    return {QToolButton::sizeHint().width(), fontMetrics().height() + 8};
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool on = isChecked();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The chosen segment is filled like a prominent button, so its label reads on the accent.
    const bool prominent = on && isEnabled();
    const ProminentButton::Colours accent = ProminentButton::colours(pal);
    QColor fill = prominent ? accent.fill
                  : on      ? pal.color(group, QPalette::Highlight)
                            : pal.color(group, QPalette::Button);
    if (!on && underMouse() && isEnabled())
        fill = fill.lightness() > 128 ? fill.darker(106) : fill.lighter(120);
    QColor border = pal.color(group, QPalette::WindowText);
    border.setAlphaF(0.25);
    // Inset by half a pixel so that the 1-pixel border lands on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 4, 4);
    p.setPen(prominent ? accent.label
             : on      ? pal.color(group, QPalette::HighlightedText)
                       : pal.color(group, QPalette::ButtonText));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Inset by 2 so the focus frame sits inside the rounded border.
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}
