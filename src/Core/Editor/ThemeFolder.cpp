#include "ThemeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Services/PathUtilities.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Opened without waiting, and looked at again once open: the entry may have become a
    // FIFO (whose opening and reading wait for a writer) since it was listed.
    const int descriptor =
        ::open(QFile::encodeName(info.filePath()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        *error = QStringLiteral("not a regular file");
        return std::nullopt;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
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
        result.folderProblem = QStringLiteral("%1: not a folder").arg(directory);
        return result;
    }
    if (!folder.isReadable() || !folder.isExecutable()) {
        result.folderProblem = QStringLiteral("%1: permission denied").arg(directory);
        return result;
    }
    const QDir dir(directory);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // A folder named like a theme file is no attempt at one: passed over without a word.
        if (PathUtilities::pathExtension(entry.fileName()) != QLatin1String("json") || entry.isDir())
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
