#include "AppPaths.h"

#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace AppPaths {

QString applicationSupportDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/KelvoEdit";
}

QString themesDirectory() {
    return applicationSupportDirectory() + "/Themes";
}

QString cacheDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString preferencesFile() {
    return UserDefaults::standard().fileName();
}

QString applicationExecutable() {
    return QCoreApplication::applicationFilePath();
}

QString homeDirectory() {
    return QDir::homePath();
}

namespace {

// Whether `folder` (its real path) is a folder of this user that nobody else can write to.
bool isOwnPrivateFolder(const QByteArray& folder) {
    struct stat info {};
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes `folder` (mode 0700) below an already checked parent, or takes it when it is one of ours.
bool ensureOwnPrivateFolder(const QByteArray& folder) {
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    if (!isOwnPrivateFolder(folder))
        return false;
    return ::chmod(folder.constData(), 0700) == 0;
}

// Whether every folder above `folder` (a real path), up to the root, is owned by root or by this
// user and writable by neither the group nor others. Programs look for what they load in the
// folders above where they run (node_modules, go.mod, ...); a sticky folder that others can
// write to (as /tmp) lets them plant it there.
bool isSafeAncestry(QString folder) {
    while (folder.size() > 1) {
        const qsizetype slash = folder.lastIndexOf(u'/');
        folder = slash <= 0 ? QStringLiteral("/") : folder.left(slash);
        struct stat info {};
        const QByteArray native = QFile::encodeName(folder);
        if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            (info.st_uid != 0 && info.st_uid != ::geteuid()) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return false;
    }
    return true;
}

QString privateWorkDirectoryBelow(const QString& top, const QStringList& below) {
    const QString realTop = QFileInfo(top).canonicalFilePath();
    if (realTop.isEmpty() || !isPrivateFolderChain(realTop, realTop) || !isSafeAncestry(realTop))
        return {};
    QString folder = realTop;
    for (const QString& name : below) {
        folder += u'/' + name;
        if (!ensureOwnPrivateFolder(QFile::encodeName(folder)))
            return {};
    }
    return folder;
}

} // namespace

bool isPrivateFolderChain(const QString& path, const QString& top) {
    QString folder = QDir::cleanPath(path);
    const QString last = QDir::cleanPath(top);
    if (!folder.startsWith(u'/') || !(folder == last || folder.startsWith(last + u'/')))
        return false;
    for (;;) {
        if (!isOwnPrivateFolder(QFile::encodeName(folder)))
            return false;
        if (folder == last)
            return true;
        folder = folder.left(folder.lastIndexOf(u'/'));
    }
}

QString privateWorkDirectory(QString* error) {
    // The runtime folder is the user's own and lives only for the session; the cache folder
    // below the home folder serves where there is none. A folder shared with other users (as
    // the temporary folder is) would let them plant what programs run from there look for
    // above their working folder (node_modules, go.mod, ...).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(u'/')) {
        const QString folder = privateWorkDirectoryBelow(runtime, {QStringLiteral("kelvoedit")});
        if (!folder.isEmpty())
            return folder;
    }
    const QString home = QFileInfo(homeDirectory()).canonicalFilePath();
    const QString cache = cacheDirectory();
    if (!home.isEmpty() && QDir().mkpath(cache)) {
        const QString realCache = QFileInfo(cache).canonicalFilePath();
        if (realCache.startsWith(home + u'/') && isPrivateFolderChain(realCache, home) &&
            isSafeAncestry(home)) {
            const QString folder = privateWorkDirectoryBelow(realCache, {QStringLiteral("work")});
            if (!folder.isEmpty())
                return folder;
        }
    }
    if (error)
        *error =
            QStringLiteral("neither the runtime folder (XDG_RUNTIME_DIR) nor the cache folder in the "
                           "home folder is a folder of this user that only this user can write to, below "
                           "folders that only the system or this user can write to");
    return {};
}

std::unique_ptr<QTemporaryDir> makePrivateTemporaryDirectory(const QString& purpose, QString* error) {
    const QString base = privateWorkDirectory(error);
    if (base.isEmpty())
        return nullptr;
    // QTemporaryDir creates its folder with mode 0700 and an unpredictable name.
    auto dir = std::make_unique<QTemporaryDir>(base + "/" + purpose + "-XXXXXX");
    if (!dir->isValid()) {
        if (error)
            *error = dir->errorString();
        return nullptr;
    }
    QFile::setPermissions(dir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

} // namespace AppPaths
