#pragma once

#include <QByteArray>
#include <functional>

// Walks the folder at `rootPath` (native encoding) depth-first: each folder's entries
// in the order the file system lists them, a subfolder's contents right after it.
// Names beginning with "." are left out, with everything in them; symbolic links are
// never followed; only regular files are reported. Stops when `onFile` returns false.
// Returns false when the root cannot be read as a folder.
bool walkProject(const QByteArray& rootPath, const std::function<bool(const QByteArray& path)>& onFile);
