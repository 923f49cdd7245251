/*
 * Lets a widget work out its colours from the palette around it and keep them current. follow
 * creates a PaletteFollower, a QObject child of the widget that watches the widget's events and
 * reruns the callback with around(widget) whenever the palette or parent changes. keepRole and
 * keepTextColour are two such callbacks. They write a tint of the surrounding palette into the
 * widget's own palette and skip the write when the colour is already there and set, so the change
 * their write causes stops at once.
 */
#include "PaletteFollow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace PaletteFollow {

namespace {

// Hears the palette changes of one widget. Setting the widget's own colours in answer sends
// it another change, which finds the same colours and stops.
class PaletteFollower : public QObject {
public:
    // Parented to the widget, the follower is deleted along with it. Running once here gives the
    // widget its colours before any change arrives.
    PaletteFollower(QWidget* widget, std::function<void(const QPalette&)> apply)
        : QObject(widget), m_widget(widget), m_apply(std::move(apply)) {
        widget->installEventFilter(this);
        run();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // ParentChange counts because moving the widget to another parent changes what around()
        // returns.
        if (watched == m_widget &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange ||
             event->type() == QEvent::ParentChange))
            run();
        // The filter never swallows an event; the widget still gets every event it watched.
        return QObject::eventFilter(watched, event);
    }

private:
    void run() {
        // A palette change raised while m_apply is writing the palette would otherwise re-enter
        // run and apply again inside itself.
        if (m_running)
            return;
        m_running = true;
        m_apply(around(m_widget));
        m_running = false;
    }

    QWidget* m_widget;
    std::function<void(const QPalette&)> m_apply;
    bool m_running = false;
};

} // namespace

// A child widget takes its parent's palette. A window, or a widget without a parent, takes the
// application palette for its class.
QPalette around(const QWidget* widget) {
    if (const QWidget* parent = widget->parentWidget(); parent && !widget->isWindow())
        return parent->palette();
    return QApplication::palette(widget);
}

void follow(QWidget* widget, std::function<void(const QPalette&)> apply) {
    new PaletteFollower(widget, std::move(apply));
}

void keepRole(QWidget* widget, QPalette::ColorRole role, Tint tint) {
    follow(widget, [widget, role, tint = std::move(tint)](const QPalette& palette) {
        const QColor colour = tint(palette);
        QPalette own = widget->palette();
        // The role must also be set on the widget itself for the Active group, not merely
        // inherited. An equal colour that is only inherited is written anyway, so it stays fixed
        // when the parent's palette moves.
        if (own.color(role) == colour && own.isBrushSet(QPalette::Active, role))
            return;
        own.setColor(role, colour);
        widget->setPalette(own);
    });
}

void keepTextColour(QWidget* widget, Tint tint) {
    follow(widget, [widget, tint = std::move(tint)](const QPalette& palette) {
        const QColor colour = tint(palette);
        QPalette own = widget->palette();
        bool changed = false;
        // All three roles are checked, and setPalette is called at most once, so the widget gets
        // one change event rather than three.
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            if (own.color(role) != colour || !own.isBrushSet(QPalette::Active, role)) {
                own.setColor(role, colour);
                changed = true;
            }
        }
        if (changed)
            widget->setPalette(own);
    });
}

} // namespace PaletteFollow
