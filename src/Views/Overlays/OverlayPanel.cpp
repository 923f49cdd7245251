/*
 * A base frame for the overlay panels. It records the focused widget when the panel is built,
 * closes through a callback on Escape, and keeps clicks from passing through. On its first hide it
 * returns the focus to that widget, or else to the editor. refit() lets a panel grow or shrink
 * after its contents change.
 */
#include "OverlayPanel.h"

#include "OverlayEditor.h"
#include "Views/OverlayLayer.h"
#include "Views/Shadow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>

OverlayPanel::OverlayPanel(const QString& objectName, std::function<void()> close, OverlayEditor* editor,
                           qreal shadowRadius, QWidget* parent)
    : QFrame(parent), m_close(std::move(close)), m_returnFocus(QApplication::focusWidget()),
      m_editor(editor) {
    setObjectName(objectName);
    // The platform's default shadow colour: black at a third.
    setGraphicsEffect(new RoundedShadowEffect(cornerRadius, shadowRadius, QColor(0, 0, 0, 84), this));
}

QSize OverlayPanel::sizeHint() const {
    QSize hint = QFrame::sizeHint();
    // This applies only to fixed-width panels whose layout has height-for-width, such as wrapped
    // labels. The height is taken for that single width, never below the plain hint.
    if (layout() && layout()->hasHeightForWidth() && minimumWidth() == maximumWidth())
        hint.setHeight(std::max(hint.height(), layout()->totalHeightForWidth(minimumWidth())));
    return hint;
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
    // The focus is handed back once only. keepFocusWhereItIs() sets the flag early to skip this
    // step.
    if (m_focusHandled)
        return;
    m_focusHandled = true;
    // The saved widget is skipped when it is gone, hidden, or inside this panel. Otherwise the
    // focus would go nowhere useful or stay inside the closing panel.
    if (m_returnFocus && m_returnFocus->isVisible() && !isAncestorOf(m_returnFocus))
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    else if (m_editor)
        m_editor->focus();
}

void OverlayPanel::refit() {
    if (layout())
        layout()->activate();
    updateGeometry();
    // fitToParent is called only when the panel sits directly in an OverlayLayer.
    if (auto* layer = qobject_cast<OverlayLayer*>(parentWidget()))
        layer->fitToParent();
}
