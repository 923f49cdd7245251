/*
 * Maps each notification name to a fixed identifier and runs one process-wide hub: post delivers
 * at once on the hub's thread and queues delivery there from any other thread, and observe
 * connects a handler that is called only for posts of one name.
 */
#include "NotificationHub.h"

#include <QCoreApplication>
#include <QThread>

QString notificationIdentifier(NotificationName name) {
    switch (name) {
    case NotificationName::codeOutput:
        return QStringLiteral("codeOutput");
    case NotificationName::clearOutput:
        return QStringLiteral("clearOutput");
    case NotificationName::focusEditor:
        return QStringLiteral("focusEditor");
    case NotificationName::runFile:
        return QStringLiteral("runFile");
    case NotificationName::codeFoldingChanged:
        return QStringLiteral("codeFoldingChanged");
    case NotificationName::bookmarksChanged:
        return QStringLiteral("bookmarksChanged");
    case NotificationName::navigateToLine:
        return QStringLiteral("navigateToLine");
    }
    return {};
}

NotificationHub& NotificationHub::shared() {
    // Made once, on the first call, and never deleted; it moves to the application's thread only
    // if the application exists by then.
    static NotificationHub* hub = [] {
        auto* h = new NotificationHub;
        if (QCoreApplication::instance())
            h->moveToThread(QCoreApplication::instance()->thread());
        return h;
    }();
    return *hub;
}

void NotificationHub::post(NotificationName name, const QVariant& object, const QVariantMap& userInfo) {
    Notification n{name, object, userInfo};
    if (QThread::currentThread() == thread()) {
        deliver(n);
        return;
    }
    // The lambda holds its own copy of the notification, which the hub's event loop delivers
    // later.
    QMetaObject::invokeMethod(
        this, [this, n] { deliver(n); }, Qt::QueuedConnection);
}

void NotificationHub::deliver(const Notification& notification) {
    emit posted(notification);
}

QMetaObject::Connection NotificationHub::observe(NotificationName name, const QObject* context,
                                                 std::function<void(const Notification&)> handler) {
    // With context as receiver, the handler runs in the context's thread and is disconnected when
    // the context is destroyed; every observer gets each post and filters it by name.
    return connect(this, &NotificationHub::posted, context,
                   [name, handler = std::move(handler)](const Notification& n) {
                       if (n.name == name)
                           handler(n);
                   });
}
