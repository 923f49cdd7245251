#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// The names by which subsystems talk without knowing each other.
enum class NotificationName {
    codeOutput,         // object: QString, a piece of run output
    clearOutput,        // no object
    focusEditor,        // no object
    runFile,            // object: QString, a local file path
    codeFoldingChanged, // no object
    bookmarksChanged,   // object: the gutter (QObject*), userInfo "line"
    navigateToLine,     // object: int, a line number
};

QString notificationIdentifier(NotificationName name);

struct Notification {
    NotificationName name;
    QVariant object;
    QVariantMap userInfo;
};

// One in-process notification centre. Delivery is always on the main thread:
// a post from another thread is queued to it.
class NotificationHub : public QObject {
    Q_OBJECT
public:
    static NotificationHub& shared();

    void post(NotificationName name, const QVariant& object = {}, const QVariantMap& userInfo = {});

    // Calls `handler` for every notification named `name` while `context` lives.
    QMetaObject::Connection observe(NotificationName name, const QObject* context,
                                    std::function<void(const Notification&)> handler);

signals:
    void posted(const Notification& notification);

private:
    NotificationHub() = default;
    void deliver(const Notification& notification);
};
