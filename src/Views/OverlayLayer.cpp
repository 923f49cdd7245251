/*
 * A full-window child that paints a translucent black wash, reparents the panel onto itself and
 * places it through MainWindowLayout::panelRect. It watches its parent for resize events to refit,
 * and turns a press outside the panel into the dismiss callback.
 */
#include "OverlayLayer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

OverlayLayer::OverlayLayer(MainWindowLayout::Overlay kind, QWidget* panel, std::function<void()> onDismiss,
                           QWidget* parent)
    : QWidget(parent), m_kind(kind), m_panel(panel), m_onDismiss(std::move(onDismiss)) {
    // The layer paints no background of its own, so only the dim colour covers what lies beneath;
    // the panel fills its own background to stay opaque.
    setAttribute(Qt::WA_NoSystemBackground);
    m_panel->setParent(this);
    m_panel->setAutoFillBackground(true);
    m_panel->show();
    if (parent)
        parent->installEventFilter(this);
    fitToParent();
}

void OverlayLayer::fitToParent() {
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    // The panel's size is its hint grown to its minimums, then capped by its maximum and finally
    // by the layer, so it never exceeds the window.
    const QSize panelSize = m_panel->sizeHint()
                                .expandedTo(m_panel->minimumSizeHint())
                                .expandedTo(m_panel->minimumSize())
                                .boundedTo(m_panel->maximumSize())
                                .boundedTo(size());
    m_panel->setGeometry(MainWindowLayout::panelRect(m_kind, size(), panelSize));
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToParent();
    return QWidget::eventFilter(watched, event);
}

void OverlayLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor dim(Qt::black);
    dim.setAlphaF(float(opacity()));
    painter.fillRect(rect(), dim);
}

void OverlayLayer::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // A press inside the panel that the panel did not take reaches us here: it stays a no-op.
    if (m_panel->geometry().contains(event->position().toPoint()))
        return;
    if (m_onDismiss)
        m_onDismiss();
}
