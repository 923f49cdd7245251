#include "PathUtilities.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace PathUtilities {

QString lastPathComponent(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash < 0 || p == QLatin1String("/"))
        return p;
    return p.mid(slash + 1);
}

QString pathExtension(const QString& path) {
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

QUrl fileURL(const QByteArray& nativePath) {
    if (QFile::encodeName(QFile::decodeName(nativePath)) == nativePath)
        return QUrl::fromLocalFile(QFile::decodeName(nativePath));
    // Everything but the separators escaped; QUrl keeps the bytes that are not UTF-8 so.
    return QUrl::fromEncoded("file://" + nativePath.toPercentEncoding("/"), QUrl::StrictMode);
}

bool namesLocalFile(const QUrl& url) {
    return url.isLocalFile() &&
           (url.host().isEmpty() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0);
}

QByteArray nativePath(const QUrl& url) {
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

bool isFolder(const QByteArray& nativePath) {
    struct stat st;
    return !nativePath.isEmpty() && ::stat(nativePath.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QByteArray cleanPath(const QByteArray& nativePath) {
    // Latin-1 maps each byte to one character and back, and the separators and dots are
    // plain ASCII in any encoding, so the text form resolves the path without touching a name.
    return QDir::cleanPath(QString::fromLatin1(nativePath)).toLatin1();
}

} // namespace PathUtilities
