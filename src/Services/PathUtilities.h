#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace PathUtilities {

// Last path component: "/a/b.txt" gives "b.txt"; a trailing "/" is ignored.
QString lastPathComponent(const QString& path);

// The extension after the last dot of the last component, without the dot.
// A name whose only dot leads it (".bashrc") and a name ending in a dot have none.
QString pathExtension(const QString& path);

// Whether a file: URL names a file of this machine: one without a host, or with the host
// "localhost" (RFC 8089). "file://server/x" names a file elsewhere, never the local "/x".
bool namesLocalFile(const QUrl& url);

// File names on this system are bytes; the ones that are not valid UTF-8 ("caf\xE9.txt")
// have no exact QString form. A URL keeps their bytes percent-encoded, so the file stays
// reachable: fileURL() makes such a URL from the real bytes, nativePath() gives them back
// (for any local file URL, also one made by QUrl::fromLocalFile).
QUrl fileURL(const QByteArray& nativePath);
QByteArray nativePath(const QUrl& url);
// Whether the path with these bytes is a folder (a link to one counts).
bool isFolder(const QByteArray& nativePath);
// The bytes of a path with "." and ".." resolved and doubled "/" dropped, as QDir::cleanPath
// does for text; every other byte stays as it is.
QByteArray cleanPath(const QByteArray& nativePath);

} // namespace PathUtilities
