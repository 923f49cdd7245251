#include "ThemeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Services/PathUtilities.h"

namespace ThemeFolder {

namespace {

std::optional<EditorTheme> readFile(const QFileInfo& info, QString* error) {
    if (!info.isFile()) {
        *error = QStringLiteral("not a regular file");
        return std::nullopt;
    }
    if (info.size() > maximumFileSize) {
        *error = QStringLiteral("the file is larger than %1 bytes").arg(maximumFileSize);
        return std::nullopt;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    // Read what the file holds now, up to one byte past the limit: it may have
    // changed since it was listed.
    QByteArray bytes;
    qint64 want = std::min(info.size(), maximumFileSize) + 1; // all of it in one read, normally
    while (bytes.size() <= maximumFileSize) {
        const QByteArray chunk = file.read(std::min(want, maximumFileSize + 1 - bytes.size()));
        want = 64 * 1024;
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > maximumFileSize) {
        *error = QStringLiteral("the file is larger than %1 bytes").arg(maximumFileSize);
        return std::nullopt;
    }
    return EditorTheme::fromJsonBytes(bytes, error);
}

} // namespace

Result read(const QString& directory) {
    Result result;
    const QFileInfo folder(directory);
    if (!folder.exists())
        return result;
    if (!folder.isDir()) {
        result.problems << QStringLiteral("%1: not a folder").arg(directory);
        return result;
    }
    if (!folder.isReadable() || !folder.isExecutable()) {
        result.problems << QStringLiteral("%1: permission denied").arg(directory);
        return result;
    }
    const QDir dir(directory);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (PathUtilities::pathExtension(entry.fileName()) != QLatin1String("json"))
            continue;
        QString error;
        if (auto theme = readFile(entry, &error))
            result.themes.append(*theme);
        else
            result.problems << QStringLiteral("%1: %2").arg(entry.fileName(), error);
    }
    return result;
}

} // namespace ThemeFolder
