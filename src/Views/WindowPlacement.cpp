#include "WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace WindowPlacement {

QRect fitted(const QRect& frame, const QRect& available, const QSize& minimum) {
    if (available.isEmpty() || frame.isEmpty())
        return frame;
    QRect result = frame;
    result.setWidth(std::max(std::min(frame.width(), available.width()), minimum.width()));
    result.setHeight(std::max(std::min(frame.height(), available.height()), minimum.height()));
    // Right and bottom edges in first, then left and top: a window larger than the area keeps
    // its title bar and top left corner on screen.
    if (result.right() > available.right())
        result.moveRight(available.right());
    if (result.bottom() > available.bottom())
        result.moveBottom(available.bottom());
    if (result.left() < available.left())
        result.moveLeft(available.left());
    if (result.top() < available.top())
        result.moveTop(available.top());
    return result;
}

namespace {

// The screen the window opens on: where its middle is, else its parent's, else the primary.
QScreen* screenOfWindow(const QWidget* window) {
    if (QScreen* at = QGuiApplication::screenAt(window->geometry().center()))
        return at;
    if (const QWidget* parent = window->parentWidget(); parent && parent->screen())
        return parent->screen();
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// Windows the filter leaves alone: menus, tool tips, completion lists and other pop-ups place
// themselves beside what opened them, and a window inside another is no window of its own.
bool isPlacedWindow(const QWidget* widget) {
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
        return true;
    default:
        return false;
    }
}

class PlacementFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Show comes before the window is mapped, so it opens where it is put here. A window the
        // system shows again (restored from an icon) stays where the user left it.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (isPlacedWindow(widget))
                fitOnScreen(widget);
        }
        return false;
    }
};

QPointer<PlacementFilter>& placementFilter() {
    static QPointer<PlacementFilter> filter;
    return filter;
}

} // namespace

void fitOnScreen(QWidget* window) {
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen())
        return;
    // The frame the window manager adds is known once the window has been shown; before, the
    // window's own rectangle stands for it.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    QRect wanted = frame;
    // A window nobody has placed (a dialog places itself over its parent) opens over the window
    // it belongs to, or the active one, rather than wherever the window manager puts it. The
    // first window keeps the place it is given.
    if (!window->testAttribute(Qt::WA_Moved) && !qobject_cast<QDialog*>(window)) {
        const QWidget* over =
            window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
        if (over && over != window && over->isVisible())
            wanted.moveCenter(over->frameGeometry().center());
    }
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = screenOfWindow(window);
    if (!screen)
        return;
    const QRect fit = fitted(wanted, screen->availableGeometry(), window->minimumSize().grownBy(margins));
    if (fit == frame)
        return;
    const QSize innerSize = fit.marginsRemoved(margins).size();
    if (innerSize != inner.size())
        window->resize(innerSize.expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
    window->move(fit.topLeft());
}

void install() {
    if (placementFilter() || !qApp)
        return;
    placementFilter() = new PlacementFilter(qApp);
    qApp->installEventFilter(placementFilter());
}

void uninstall() {
    delete placementFilter().data();
}

} // namespace WindowPlacement
