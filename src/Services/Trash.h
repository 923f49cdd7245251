#pragma once

#include <QString>

// The desktop's trash (freedesktop), for everything that moves a user's file there.
namespace Trash {

// Moves the file or folder at `path` to the trash; on failure, *error says why.
bool moveToTrash(const QString& path, QString* error);

} // namespace Trash
