/*
 * Hands each posted notice to the posted signal on the main thread. A call from another thread is
 * queued to the application's thread; a call on that thread emits at once.
 */
#include "UserNotices.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

UserNotices& UserNotices::shared() {
    // Never deleted, so it is not torn down with the other statics at exit.
    static UserNotices* instance = new UserNotices();
    return *instance;
}

void UserNotices::post(const QString& title, const QString& message) {
    const UserNotice notice{title, message};
    // Without an application object there is no thread to queue to, so the signal is emitted
    // directly.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QMetaObject::invokeMethod(
            this, [this, notice] { emit posted(notice); }, Qt::QueuedConnection);
        return;
    }
    emit posted(notice);
}
