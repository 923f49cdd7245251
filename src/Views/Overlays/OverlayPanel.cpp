#include "OverlayPanel.h"

#include "Views/OverlayLayer.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>

OverlayPanel::OverlayPanel(const QString& objectName, std::function<void()> close, QWidget* parent)
    : QFrame(parent), m_close(std::move(close)), m_returnFocus(QApplication::focusWidget()) {
    setObjectName(objectName);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 84));
    setGraphicsEffect(shadow);
}

void OverlayPanel::close() const {
    if (m_close)
        m_close();
}

void OverlayPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void OverlayPanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void OverlayPanel::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (m_returnFocus && m_returnFocus->isVisible() && !isAncestorOf(m_returnFocus))
        m_returnFocus->setFocus(Qt::OtherFocusReason);
}

void OverlayPanel::refit() {
    updateGeometry();
    if (auto* layer = qobject_cast<OverlayLayer*>(parentWidget()))
        layer->fitToParent();
}
