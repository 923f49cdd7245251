/*
 * retireWidget clears the caller's pointer first, hides the widget, takes it out of its parent's
 * layout, and cuts its notification connections before deletion is deferred.
 */
#include "WidgetLifetime.h"

#include "Services/NotificationHub.h"

#include <QLayout>
#include <QWidget>

static void disconnectFromHub(QObject* object) {
    // Recursion covers the connections that children hold.
    QObject::disconnect(&NotificationHub::shared(), nullptr, object, nullptr);
    for (QObject* child : object->children())
        disconnectFromHub(child);
}

void retireWidget(QWidget*& widget) {
    if (!widget)
        return;
    QWidget* w = widget;
    widget = nullptr;
    w->hide();
    if (QWidget* parent = w->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(w);
    disconnectFromHub(w);
    w->deleteLater();
}
