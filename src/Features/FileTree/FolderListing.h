#pragma once

#include "FileItem.h"

#include <QList>
#include <QString>
#include <optional>

// One level of a folder, without the entries whose names begin with "." and sorted
// for display; or the reason it could not be read (then `items` is empty).
struct FolderListing {
    QList<FileItem> items;
    std::optional<QString> error;
};

// Runs on any thread. Never follows a symbolic link: a link is listed as a file. The folder
// is given by its path's real bytes; each item keeps its own (FileItem::nativePath).
FolderListing listFolder(const QByteArray& nativeFolderPath);
FolderListing listFolder(const QString& folderPath);
