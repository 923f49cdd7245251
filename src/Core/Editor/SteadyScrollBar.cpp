/*
 * Skips a repaint when a range or value change leaves the handle rectangle and the at-start and
 * at-end states as paintEvent last recorded them. Any other change is counted and passed to
 * QScrollBar, which repaints.
 */
#include "SteadyScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

QRect SteadyScrollBar::handleRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void SteadyScrollBar::sliderChange(SliderChange change) {
    // The arrows are drawn off at either end, so reaching or leaving an end repaints too.
    if ((change == SliderRangeChange || change == SliderValueChange) && !m_paintedHandle.isEmpty() &&
        minimum() < maximum() && handleRect() == m_paintedHandle &&
        (value() == minimum()) == m_paintedAtStart && (value() == maximum()) == m_paintedAtEnd)
        return; // nothing on screen changes
    ++m_repaintsAsked;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event) {
    // Recorded at each paint, so sliderChange compares against what is on screen now.
    m_paintedHandle = handleRect();
    m_paintedAtStart = value() == minimum();
    m_paintedAtEnd = value() == maximum();
    QScrollBar::paintEvent(event);
}
