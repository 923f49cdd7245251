#pragma once

#include <QString>
#include <QStringList>

// Which applications the desktop has for a MIME type (also "x-scheme-handler/<scheme>"), read
// as the freedesktop MIME applications rules say: the mimeapps.list files in their order of
// precedence with their [Default Applications], [Added Associations] and [Removed Associations]
// groups, the legacy defaults.list, then what installed applications declare (mimeinfo.cache).
// An application counts only when its desktop file is installed and not hidden, and not when a
// file of the same or higher precedence removed its association.
namespace MimeApps {

struct Locations {
    QStringList configDirs;      // the user's first, then the system's
    QStringList applicationDirs; // <data dir>/applications, the user's first
    QStringList desktops;        // XDG_CURRENT_DESKTOP, lower-cased, in order

    static Locations current();
};

bool hasApplication(const QString& mimeType, const Locations& locations);

// One group of a .list file: the desktop ids listed for `mimeType`, in order (empty when absent).
QStringList listedApplications(const QByteArray& fileContent, const QByteArray& group,
                               const QString& mimeType);

} // namespace MimeApps
