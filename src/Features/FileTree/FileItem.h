#pragma once

#include "Style/SystemColors.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// One entry of a folder listing. Its type is its own: a symbolic link is a file row,
// whatever it points to.
struct FileItem {
    QString path; // absolute, as the listing found it
    QString name; // the last path component
    bool isDirectory = false;

    QUrl url() const { return QUrl::fromLocalFile(path); }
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
