#pragma once

#include <QList>
#include <QObject>
#include <QString>

// A failure of something the user started (opening, saving, a link, formatting), said in
// the window: a short title and the reason.
struct UserNotice {
    QString title;
    QString message;

    bool operator==(const UserNotice&) const = default;
};

// The one way user-visible failures reach the window. Any layer posts; the main window
// shows each notice, and tests listen instead. Delivery is on the main thread.
class UserNotices : public QObject {
    Q_OBJECT
public:
    static UserNotices& shared();

    void post(const QString& title, const QString& message);

signals:
    void posted(const UserNotice& notice);

private:
    UserNotices() = default;
};
