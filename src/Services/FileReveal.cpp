/*
 * Reveals a file by first asking the session bus file manager to select it. When that cannot be
 * asked or is refused, it opens the file's folder through the desktop's URL handler instead. If
 * the folder is gone too, or nothing opens it, a user notice says so. The Desktop passed in
 * decides how both steps are done, and the bus answer comes back later through a callback.
 */
#include "FileReveal.h"

#include "Services/UserNotices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace FileReveal {

namespace {

// How long the bus call may go unanswered; a timeout still counts as shown.
constexpr int answerTimeoutMs = 5000;

void tellFailure(const QString& reason) {
    UserNotices::shared().post(QStringLiteral("The file couldn’t be revealed."), reason);
}

void openFolderOrTell(const QString& path, const QString& folder, const Desktop& desktop) {
    // Checked here as well because reveal() also comes here when plan() found no folder, and
    // because the callback may run after the folder is gone.
    if (!QFileInfo(folder).isDir()) {
        tellFailure(QStringLiteral("Neither “%1” nor its folder exists any more.").arg(path));
        return;
    }
    if (!desktop.openFolder || !desktop.openFolder(QUrl::fromLocalFile(folder)))
        tellFailure(QStringLiteral("No file manager could show “%1”.").arg(path));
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

Desktop systemDesktop() {
    Desktop desktop;
    desktop.showItem = [](const QString& path, std::function<void(bool)> answered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            answered(false);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        // The watcher has no parent and deletes itself once the reply arrives or the timeout
        // passes.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [watcher, answered = std::move(answered)] {
                             // One that hangs costs nothing but this watcher until the timeout,
                             // and is taken to be on its way.
                             answered(!watcher->isError() || watcher->error().type() == QDBusError::Timeout);
                             watcher->deleteLater();
                         });
    };
    desktop.openFolder = [](const QUrl& folder) { return QDesktopServices::openUrl(folder); };
    return desktop;
}

void reveal(const QString& path, const Desktop& desktop) {
    const QString folder = QFileInfo(path).absolutePath();
    if (plan(path) != Step::showItem || !desktop.showItem) {
        openFolderOrTell(path, folder, desktop);
        return;
    }
    // No file manager on the bus, or one that failed: the folder is the next best thing.
    desktop.showItem(path, [path, folder, desktop](bool shown) {
        if (!shown)
            openFolderOrTell(path, folder, desktop);
    });
}

} // namespace FileReveal
