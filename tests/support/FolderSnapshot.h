#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kelvotest {

// Everything under `folder`, links not followed: each path (relative to the folder) with its
// bytes, "folder", or "link:" and its target.
using FolderSnapshot = QMap<QString, QByteArray>;
FolderSnapshot snapshot(const QString& folder);

// What changed from `before` to `after`, one line each: "gone <path>", "changed <path>",
// "new <path>".
QStringList differences(const FolderSnapshot& before, const FolderSnapshot& after);

} // namespace kelvotest
