/*
 * Paints the base role's palette colour, then the secondary colour at m_tintAlpha, each over the
 * whole rect.
 */
#include "TintStrip.h"

#include "Style/SystemColors.h"

#include <QPainter>

TintStrip::TintStrip(QPalette::ColorRole base, float tintAlpha, QWidget* parent)
    : QWidget(parent), m_base(base), m_tintAlpha(tintAlpha) {
    // The first fill covers every pixel, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TintStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(m_base));
    QColor tint = SystemColors::secondary(palette());
    tint.setAlphaF(m_tintAlpha);
    p.fillRect(rect(), tint);
}
