#include "FileFacts.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RepositoryPrograms {

// The bytes of a regular file, or why there are none. Opening never waits for a writer (a
// FIFO), and the type is taken from what was opened.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 largest, QString* problem) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *problem = QStringLiteral("cannot be read");
        return std::nullopt;
    }
    struct stat st = {};
    std::optional<QByteArray> result;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *problem = QStringLiteral("is not a regular file");
    } else if (st.st_size > largest) {
        *problem = QStringLiteral("is too large to check");
    } else {
        QByteArray bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(buffer, n);
            if (bytes.size() > largest)
                break;
        }
        if (bytes.size() > largest)
            *problem = QStringLiteral("is too large to check");
        else
            result = bytes;
    }
    ::close(fd);
    return result;
}

EntryType typeOf(const QString& path) {
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return EntryType::none;
    if (S_ISLNK(st.st_mode))
        return EntryType::link;
    if (S_ISDIR(st.st_mode))
        return EntryType::folder;
    if (S_ISREG(st.st_mode))
        return EntryType::regular;
    return EntryType::other;
}

QString linkTarget(const QString& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, n));
}

// `path` with every link and ".." resolved as the file system does (a ".." after a link goes
// up from where the link leads); none when it does not exist.
std::optional<QString> physical(const QString& path) {
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    const QString result = QFile::decodeName(resolved);
    ::free(resolved);
    return result;
}

// `value` (absolute, or relative to `base`) resolved; a relative value is joined as text
// only, never cleaned, so that its ".." follow links as git's would.
std::optional<QString> physicalFrom(const QString& base, const QString& value) {
    if (value.isEmpty())
        return std::nullopt;
    return physical(value.startsWith(u'/') ? value : base + u'/' + value);
}

// As physicalFrom, for a path that need not exist: its longest part that exists is resolved,
// and the rest, which holds no link, is cleaned as text.
std::optional<QString> physicalAsFarAsItExists(const QString& base, const QString& value) {
    if (value.isEmpty())
        return std::nullopt;
    QString existing = value.startsWith(u'/') ? value : base + u'/' + value;
    QString rest;
    for (;;) {
        if (const std::optional<QString> real = physical(existing))
            return rest.isEmpty() ? *real : QDir::cleanPath(*real + u'/' + rest);
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash <= 0)
            return QDir::cleanPath(u'/' + existing.mid(slash + 1) +
                                   (rest.isEmpty() ? QString() : u'/' + rest));
        rest = rest.isEmpty() ? existing.mid(slash + 1) : existing.mid(slash + 1) + u'/' + rest;
        existing = existing.left(slash);
    }
}

bool inside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder == u"/" ? folder : folder + u'/');
}

// When and how a file last changed, as far as its status tells.
QByteArray stampOf(const QString& path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArrayLiteral("none");
    return QByteArray::number(qint64(st.st_ino)) + ':' + QByteArray::number(qint64(st.st_size)) + ':' +
           QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(qint64(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_ctim.tv_nsec));
}

} // namespace RepositoryPrograms

namespace RepositoryPrograms {

namespace {

bool magicFolder(const QString& path) {
    for (const char* magic : {"/proc", "/dev/fd", "/dev/stdin", "/dev/stdout", "/dev/stderr"}) {
        const QString m = QString::fromLatin1(magic);
        if (path == m || path.startsWith(m + u'/'))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> resolvedAsGitWould(const QString& path, const QString& cwd) {
    if (!path.startsWith(u'/'))
        return std::nullopt;
    QStringList pending = path.split(u'/', Qt::SkipEmptyParts);
    QString resolved = QStringLiteral("/");
    int links = 0;
    const auto join = [](const QString& folder, const QString& name) {
        return folder == u"/" ? u'/' + name : folder + u'/' + name;
    };
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == u".")
            continue;
        if (part == u"..") {
            const qsizetype slash = resolved.lastIndexOf(u'/');
            resolved = slash <= 0 ? QStringLiteral("/") : resolved.left(slash);
            continue;
        }
        const QString next = join(resolved, part);
        if (next == u"/proc/self/cwd" || next == u"/proc/thread-self/cwd") {
            const std::optional<QString> real = physical(cwd);
            if (!real)
                return std::nullopt;
            resolved = *real;
            continue;
        }
        if (next == u"/proc" || next == u"/proc/self" || next == u"/proc/thread-self") {
            resolved = next; // on the way to "cwd"; anything else there is refused below
            continue;
        }
        if (magicFolder(next))
            return std::nullopt;
        switch (typeOf(next)) {
        case EntryType::none:
            return QDir::cleanPath(next + (pending.isEmpty() ? QString() : u'/' + pending.join(u'/')));
        case EntryType::link: {
            if (++links > 40)
                return std::nullopt;
            const QString target = linkTarget(next);
            pending = target.split(u'/', Qt::SkipEmptyParts) + pending;
            if (target.startsWith(u'/'))
                resolved = QStringLiteral("/");
            break;
        }
        default:
            resolved = next;
            break;
        }
    }
    return resolved;
}

} // namespace RepositoryPrograms
