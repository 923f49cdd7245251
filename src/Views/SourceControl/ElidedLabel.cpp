#include "ElidedLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QWidget(parent), m_mode(mode) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const {
    // Line breaks of outside text would not fit one line: show them as spaces.
    QString flat = m_text;
    for (QChar& c : flat) {
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    }
    return fontMetrics().elidedText(flat, m_mode, width());
}

void ElidedLabel::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QSize ElidedLabel::sizeHint() const {
    // Rounded up: eliding measures in fractions, and a width rounded down would cut the text.
    const qreal width = QFontMetricsF(font()).horizontalAdvance(m_text);
    return {int(std::ceil(width)) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}
