#include "TextFiles.h"

#include "FileDescriptor.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace TextFiles {

namespace {

TextFiles::WriteFunction& textFilesWriteHook() {
    static WriteFunction hook;
    return hook;
}

TextFiles::ReadObserver& textFilesReadObserver() {
    static ReadObserver observer;
    return observer;
}

ssize_t textFilesWrite(int fd, const void* data, size_t size) {
    if (const WriteFunction& hook = textFilesWriteHook())
        return hook(fd, data, size);
    return ::write(fd, data, size);
}

QString textFilesReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of `bytes` at the descriptor's position; false with errno set when it can't.
bool textFilesWriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = textFilesWrite(fd, data, size_t(std::min<qsizetype>(left, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

qint64 textFilesNanoseconds(const struct timespec& t) {
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

DiskStamp textFilesStamp(const struct stat& st) {
    return {true,
            qint64(st.st_size),
            textFilesNanoseconds(st.st_mtim),
            textFilesNanoseconds(st.st_ctim),
            quint64(st.st_ino),
            quint64(st.st_dev),
            {}};
}

// "1.5 GB": a size as the messages name it.
QString sizeText(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Two sizes as one message names them side by side: as sizeText() gives them, or in bytes
// where those would show two different sizes as the same figure.
std::pair<QString, QString> distinctSizeTexts(qint64 size, qint64 other) {
    const QString a = sizeText(size);
    const QString b = sizeText(other);
    if (a != b || size == other)
        return {a, b};
    // Rounded alike, the figures would claim two different sizes are one.
    const auto bytesText = [](qint64 n) {
        QString digits = QString::number(n);
        for (qsizetype i = digits.size() - 3; i > (n < 0 ? 1 : 0); i -= 3)
            digits.insert(i, u',');
        return digits + QStringLiteral(" bytes");
    };
    return {bytesText(size), bytesText(other)};
}

// What the symbolic link at `path` says, or empty when `path` is no link.
QByteArray textFilesLinkOf(const QByteArray& path) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return QByteArray("?"); // a link all the same, whatever it says
    target.truncate(n);
    return target;
}

// The file a path finally names: symbolic links followed, also a last one whose target does
// not exist yet (saving creates it there).
QByteArray textFilesTarget(const QByteArray& nativePath) {
    QByteArray path = nativePath;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return path;
        target.truncate(n);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            target = (slash >= 0 ? path.left(slash + 1) : QByteArray()) + target;
        }
        path = target;
    }
    return path;
}

// Reads the whole of an open file (at most `limit` bytes; one more tells that it grew).
std::optional<QByteArray> textFilesReadAll(int fd, qint64 expected, qint64 limit) {
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(expected, limit)) + 1);
    char chunk[64 * 1024];
    while (bytes.size() <= limit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(chunk, qsizetype(n));
    }
    return bytes;
}

// Replaces the file by a finished copy beside it. Nothing when the copy cannot keep what
// the file was (the folder is not writable, or its owner cannot be given): then *fallBack
// is set and the caller writes in place.
std::optional<DiskStamp> textFilesReplace(const QByteArray& target, const struct stat* existing,
                                          const QByteArray& bytes, QString* error, bool* fallBack) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
    const QByteArray name = slash >= 0 ? target.mid(slash + 1) : target;
    QByteArray temporary = folder + "/." + name.left(200) + ".kelvo-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        if (existing && (reason == EACCES || reason == EPERM)) {
            *fallBack = true; // the file itself may still be writable
            return std::nullopt;
        }
        *error = textFilesReason(reason);
        return std::nullopt;
    }
    FileDescriptor file(fd);
    auto fail = [&](int reason) -> std::optional<DiskStamp> {
        ::unlink(temporary.constData());
        *error = textFilesReason(reason);
        return std::nullopt;
    };
    if (existing) {
        // Owner and group first: changing them clears the set-user-ID bits the mode sets.
        if ((existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) &&
            ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
            ::unlink(temporary.constData());
            *fallBack = true;
            return std::nullopt;
        }
        if (::fchmod(fd, existing->st_mode & 07777) != 0)
            return fail(errno);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0)
            return fail(errno);
    }
    if (!textFilesWriteAll(fd, bytes) || ::fsync(fd) != 0)
        return fail(errno);
    struct stat written;
    if (::fstat(fd, &written) != 0)
        return fail(errno);
    if (!file.close())
        return fail(errno);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(errno);
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return stampOf(target);
}

// Writes over the file itself, so every name it has and its owner stay. Space for the new
// text is asked for first; a write that fails all the same puts the old bytes back.
std::optional<DiskStamp> textFilesWriteInPlace(const QByteArray& target, const QByteArray& bytes,
                                               QString* error) {
    const int fd = ::open(target.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = textFilesReason(errno);
        return std::nullopt;
    }
    FileDescriptor file(fd);
    struct stat before;
    if (::fstat(fd, &before) != 0) {
        *error = textFilesReason(errno);
        return std::nullopt;
    }
    const std::optional<QByteArray> old =
        textFilesReadAll(fd, before.st_size, std::max<qint64>(before.st_size, 0));
    if (!old) {
        *error = textFilesReason(errno);
        return std::nullopt;
    }
    if (bytes.size() > before.st_size) {
        const int reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size()));
        if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
            *error = textFilesReason(errno);
            return std::nullopt;
        }
    }
    auto restore = [&](int reason) -> std::optional<DiskStamp> {
        // The old bytes fit where they were: the file was never cut shorter than them.
        if (::lseek(fd, 0, SEEK_SET) == 0 && textFilesWriteAll(fd, *old))
            (void)::ftruncate(fd, off_t(old->size()));
        ::fsync(fd);
        *error = textFilesReason(reason);
        return std::nullopt;
    };
    if (::lseek(fd, 0, SEEK_SET) != 0 || !textFilesWriteAll(fd, bytes))
        return restore(errno);
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return restore(errno);
    struct stat after;
    if (::fstat(fd, &after) != 0) {
        *error = textFilesReason(errno);
        return std::nullopt;
    }
    if (!file.close()) {
        *error = textFilesReason(errno);
        return std::nullopt;
    }
    return textFilesStamp(after);
}

} // namespace

DiskStamp stampOf(const QByteArray& nativePath) {
    DiskStamp stamp;
    struct stat st;
    if (::stat(nativePath.constData(), &st) == 0)
        stamp = textFilesStamp(st);
    stamp.link = textFilesLinkOf(nativePath);
    return stamp;
}

QByteArray digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

qsizetype firstInvalidUtf8Byte(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned low = 0x80, high = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // shorter forms exist
            if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F; // past U+10FFFF
        } else {
            return i;
        }
        if (n - i < length || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += length;
    }
    return -1;
}

std::optional<QString> decodeStrict(const QByteArray& bytes, QString* error) {
    const qsizetype bad = firstInvalidUtf8Byte(bytes);
    if (bad >= 0) {
        if (error)
            *error = QStringLiteral("the file is not valid UTF-8 (byte %1 of %2 starts no UTF-8 character)")
                         .arg(bad + 1)
                         .arg(bytes.size());
        return std::nullopt;
    }
    // Checked above, so the fast decoder loses nothing. It drops a leading byte order mark,
    // which stays a character of the text here, so that saving writes the bytes that were read.
    static constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
    QByteArrayView rest(bytes);
    qsizetype marks = 0;
    for (; rest.startsWith(byteOrderMark); ++marks)
        rest = rest.sliced(3);
    if (marks == 0)
        return QString::fromUtf8(bytes);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(rest);
}

std::optional<Contents> readFile(const QByteArray& nativePath, const QString& displayPath, QString* error) {
    if (const ReadObserver& observer = textFilesReadObserver())
        observer(nativePath);
    // O_NONBLOCK: a pipe or device must not block the open; only regular files are read.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        *error = reason == ENOENT ? QStringLiteral("The file “%1” doesn’t exist.").arg(displayPath)
                                  : QStringLiteral("The file “%1” couldn’t be opened: %2")
                                        .arg(displayPath, textFilesReason(reason));
        return std::nullopt;
    }
    FileDescriptor file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        *error =
            QStringLiteral("The file “%1” couldn’t be opened: %2").arg(displayPath, textFilesReason(errno));
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("“%1” is a folder, not a file.").arg(displayPath);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = QStringLiteral("“%1” is not a regular file.").arg(displayPath);
        return std::nullopt;
    }
    auto tooLarge = [&](qint64 size) {
        const auto [sizeShown, limitShown] = distinctSizeTexts(size, maximumSize);
        return QStringLiteral("The file “%1” is %2, larger than the %3 the editor can open.")
            .arg(displayPath, sizeShown, limitShown);
    };
    if (st.st_size > maximumSize) {
        *error = tooLarge(st.st_size);
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::optional<QByteArray> bytes = textFilesReadAll(fd, st.st_size, maximumSize);
    if (!bytes) {
        *error =
            QStringLiteral("The file “%1” couldn’t be read: %2").arg(displayPath, textFilesReason(errno));
        return std::nullopt;
    }
    if (bytes->size() > maximumSize) { // it grew while being read
        *error = tooLarge(bytes->size());
        return std::nullopt;
    }
    DiskStamp stamp = textFilesStamp(st);
    stamp.size = bytes->size();
    stamp.link = textFilesLinkOf(nativePath);
    return Contents{std::move(*bytes), stamp};
}

std::optional<DiskStamp> writeFile(const QByteArray& nativePath, const QByteArray& bytes, QString* error) {
    // A symbolic link stays a link: its target is written.
    const QByteArray target = textFilesTarget(nativePath);
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        *error = textFilesReason(EISDIR);
        return std::nullopt;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    // A file the user may not write is left as it is, also where its folder would let a new
    // file take its place, and also for the superuser, whom only the mode tells.
    if (exists && (st.st_mode & S_IWUSR) == 0) {
        *error = QStringLiteral("The file is read-only. Use Save As to save your text in another file.");
        return std::nullopt;
    }
    if (exists && ::access(target.constData(), W_OK) != 0) {
        *error = QStringLiteral("You don’t have permission to write the file (%1). Use Save As to save "
                                "your text in another file.")
                     .arg(textFilesReason(errno));
        return std::nullopt;
    }
    const QByteArray link = textFilesLinkOf(nativePath);
    std::optional<DiskStamp> stamp;
    // Another name of the same file would keep the old text after a replacement.
    bool fallBack = exists && st.st_nlink > 1;
    if (!fallBack) {
        stamp = textFilesReplace(target, exists ? &st : nullptr, bytes, error, &fallBack);
        if (!stamp && !fallBack)
            return std::nullopt;
    }
    if (!stamp)
        stamp = textFilesWriteInPlace(target, bytes, error);
    if (stamp)
        stamp->link = link; // what the path the document names is, not its target
    return stamp;
}

void setWriteFunctionForTesting(WriteFunction write) {
    textFilesWriteHook() = std::move(write);
}

void setReadObserverForTesting(ReadObserver observer) {
    textFilesReadObserver() = std::move(observer);
}

} // namespace TextFiles
