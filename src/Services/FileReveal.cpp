#include "FileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace FileReveal {

namespace {

constexpr int answerTimeoutMs = 5000;

void openFolder(const QString& folder) {
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

Step plan(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return Step::showItem;
    if (QFileInfo(info.absolutePath()).isDir())
        return Step::openFolder;
    return Step::nothing;
}

void reveal(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    switch (plan(path)) {
    case Step::nothing:
        return;
    case Step::openFolder:
        openFolder(folder);
        return;
    case Step::showItem:
        break;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
        // No file manager on the bus, or one that failed: the folder is the next best thing.
        // One that hangs costs nothing but this watcher until the timeout.
        if (watcher->isError() && watcher->error().type() != QDBusError::Timeout)
            openFolder(folder);
        watcher->deleteLater();
    });
}

} // namespace FileReveal
