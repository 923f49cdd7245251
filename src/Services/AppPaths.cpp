#include "AppPaths.h"

#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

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

std::unique_ptr<QTemporaryDir> makePrivateTemporaryDirectory(const QString& purpose) {
    // QTemporaryDir creates its folder with mode 0700 and an unpredictable name.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/kelvo-" + purpose + "-XXXXXX");
    if (!dir->isValid())
        return nullptr;
    QFile::setPermissions(dir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

} // namespace AppPaths
