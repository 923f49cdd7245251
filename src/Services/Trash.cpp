#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Trash {

bool moveToTrash(const QString& path, QString* error) {
    // Qt 6.4 finds the user's Trash only when the data folder exists; without it, it files the
    // item under the working directory and still reports success.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(path);
    if (!file.moveToTrash()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (QFileInfo(file.fileName()).isRelative()) {
        if (error)
            *error = QStringLiteral("moved to %1 instead of the Trash")
                         .arg(QFileInfo(file.fileName()).absoluteFilePath());
        return false;
    }
    return true;
}

} // namespace Trash
