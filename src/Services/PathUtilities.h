#pragma once

#include <QString>

namespace PathUtilities {

// Last path component: "/a/b.txt" gives "b.txt"; a trailing "/" is ignored.
QString lastPathComponent(const QString& path);

// The extension after the last dot of the last component, without the dot.
// A name whose only dot leads it (".bashrc") and a name ending in a dot have none.
QString pathExtension(const QString& path);

} // namespace PathUtilities
