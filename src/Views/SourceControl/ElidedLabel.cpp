#include "ElidedLabel.h"

#include "Services/PlainLine.h"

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
    // Outside text (branch names, commit subjects, file names) as one plain line: line breaks
    // would not fit it, and direction controls would reorder it.
    return fontMetrics().elidedText(PlainLine::from(m_text), m_mode, width());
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
