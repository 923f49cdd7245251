/*
 * Keeps combo boxes, spin boxes and sliders other than scroll bars from reacting to the wheel
 * unless they have the focus. One event filter on the application does two jobs. On Polish it
 * strips the wheel bit from a guarded control's focus policy. On a wheel event over an unfocused
 * guarded control it swallows the event and resends a copy to the viewport of the nearest
 * enclosing scroll area. install also fixes the focus policy of widgets that already existed,
 * since they were polished before the filter was there.
 */
#include "WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace WheelGuard {

namespace {

// Scroll bars are sliders too, but scrolling is what the wheel is for there.
bool isGuarded(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
           (qobject_cast<const QAbstractSlider*>(object) && !qobject_cast<const QScrollBar*>(object));
}

void removeWheelFocus(QWidget* widget) {
    // WheelFocus & ~StrongFocus leaves only the bit that the wheel adds. A WheelFocus control
    // becomes StrongFocus and can still be reached by tab and click, while a NoFocus or ClickFocus
    // control is left alone.
    if (widget->focusPolicy() & Qt::WheelFocus & ~Qt::StrongFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

QAbstractScrollArea* scrollAreaAround(QWidget* widget) {
    // Starts at the parent and climbs, so the nearest enclosing area wins when scroll areas are
    // nested.
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            return area;
    }
    return nullptr;
}

class Guard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && isGuarded(watched)) {
            removeWheelFocus(static_cast<QWidget*>(watched));
            // Returning false lets the polish carry on as usual; only the focus policy changes
            // here.
            return false;
        }
        if (event->type() != QEvent::Wheel || !isGuarded(watched))
            return false;
        auto* control = static_cast<QWidget*>(watched);
        // A focused control takes the wheel as it normally would.
        if (control->hasFocus())
            return false;
        if (QAbstractScrollArea* area = scrollAreaAround(control)) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            QWidget* viewport = area->viewport();
            // The original position is relative to the control, so it is mapped again from the
            // global point into the viewport's coordinates.
            const QPointF position = viewport->mapFromGlobal(wheel->globalPosition());
            QWheelEvent forwarded(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                  wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                                  wheel->source());
            // sendEvent delivers at once, so the stack copy outlives its delivery.
            QCoreApplication::sendEvent(viewport, &forwarded);
        }
        // Consumed even when no scroll area encloses the control: then the wheel does nothing at
        // all.
        return true;
    }
};

} // namespace

void install() {
    // QPointer turns null if the guard dies with its application, so a later application can
    // install a guard again.
    static QPointer<Guard> guard;
    if (guard || !QCoreApplication::instance())
        return;
    guard = new Guard(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(guard);
    for (QWidget* widget : QApplication::allWidgets()) {
        if (isGuarded(widget))
            removeWheelFocus(widget);
    }
}

} // namespace WheelGuard
