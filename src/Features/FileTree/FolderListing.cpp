/*
 * Reads one folder level with POSIX calls into sorted FileItems, or into an error text that
 * describe builds from errno. The folder is opened by its bytes. Each entry's nativePath is the
 * folder bytes plus the raw entry name, and its text fields are decoded from those bytes.
 */
#include "FolderListing.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString describe(const QString& folderPath, int error) {
    return QStringLiteral("The folder “%1” couldn’t be listed: %2")
        .arg(folderPath, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

FolderListing listFolder(const QString& folderPath) {
    return listFolder(QFile::encodeName(folderPath));
}

FolderListing listFolder(const QByteArray& encoded) {
    FolderListing listing;
    const QString folderPath = QFile::decodeName(encoded);
    // O_DIRECTORY: a root that became a file is an error, not an empty folder.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listing.error = describe(folderPath, errno);
        return listing;
    }
    // On success the DIR owns fd and closedir closes it. On failure fd is closed here, with errno
    // saved first.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        listing.error = describe(folderPath, error);
        return listing;
    }
    // Avoids a doubled slash: the root "/" gives "/etc", not "//etc".
    const QByteArray prefix = encoded.endsWith('/') ? encoded : encoded + '/';
    QList<FileItem> items;
    items.reserve(64);
    // readdir returns null both at the end and on error, and errno reset to 0 is what tells the
    // two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        // Some filesystems leave d_type unknown. AT_SYMLINK_NOFOLLOW keeps a link to a folder
        // listed as a file.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isDirectory = ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        FileItem item;
        item.nativePath = prefix + entry->d_name;
        item.name = QFile::decodeName(entry->d_name);
        item.path = QFile::decodeName(item.nativePath);
        item.isDirectory = isDirectory;
        items.append(std::move(item));
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    // A read error drops the entries read so far.
    if (readError != 0) {
        listing.error = describe(folderPath, readError);
        return listing;
    }
    listing.items = sortFileItems(std::move(items));
    return listing;
}
