#pragma once

#include "Style/SystemColors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// One entry of a folder listing. Its type is its own: a symbolic link is a file row,
// whatever it points to.
struct FileItem {
    QString path; // absolute, as the listing found it, as text (for display and git marks)
    QString name; // the last path component, as text
    bool isDirectory = false;
    // The path's real bytes. A name that is not valid UTF-8 ("caf\xE9.txt") shows with
    // U+FFFD in `path` and `name`, which may well be another file's name: whatever acts on
    // the entry uses these bytes. Empty: the bytes of `path`.
    QByteArray nativePath;

    QByteArray bytes() const;
    // The entry's file, by its real bytes.
    QUrl url() const;
    bool operator==(const FileItem&) const = default;
};

// The symbol a row shows: "folder.fill" for any folder, else chosen by the lower-cased
// extension.
QString fileItemIcon(const FileItem& item);
// The tint of that symbol, chosen by the lower-cased extension alone (folders too);
// none means the secondary text colour.
std::optional<SystemColor> fileItemIconColor(const FileItem& item);

// Folders first, then by name in the locale's case-insensitive order with digits
// compared as characters (file10 before file2). Stable: equal names keep their order.
QList<FileItem> sortFileItems(QList<FileItem> items);
