#include "FileSearch.h"

#include "Services/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fills buffer[used, capacity) as far as the file allows, or up to `expected` bytes;
// -1 on a read error.
qsizetype readSome(int fd, std::vector<char>& buffer, qsizetype used, qsizetype expected) {
    while (used < qsizetype(buffer.size())) {
        const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - size_t(used));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        used += got;
        if (used == expected)
            break;
    }
    return used;
}

} // namespace

bool searchFile(const QByteArray& nativePath, const QueryMatcher& matcher, const std::atomic_bool& cancelled,
                std::vector<char>& buffer, HitSink& sink, const FileSearchLimits& limits) {
    // O_NONBLOCK: a FIFO put in place of the file must not hold the search; the check
    // below then skips it.
    FileDescriptor fd(::open(nativePath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;

    // Small files (nearly all) in one read of their size plus one byte to see the end.
    const qsizetype wanted = std::min<qsizetype>(qsizetype(st.st_size) + 1, limits.blockSize);
    if (qsizetype(buffer.size()) < wanted)
        buffer.resize(size_t(wanted));

    qsizetype line = 1;
    qsizetype used = 0; // bytes in the buffer: the unfinished line of the last block, then new data
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed))
            return false;
        const qsizetype before = used;
        used = readSome(fd.get(), buffer, used, before == 0 && line == 1 ? qsizetype(st.st_size) : -1);
        if (used < 0)
            return false;
        // A file read whole at the size it had when opened is done: no second read to see
        // the end (most project files are small, and that read would double the calls).
        const bool atEnd = used < qsizetype(buffer.size()) || used == before ||
                           (before == 0 && line == 1 && used == qsizetype(st.st_size));
        qsizetype cut = used;
        if (!atEnd) {
            const void* lastFeed = ::memrchr(buffer.data(), '\n', size_t(used));
            if (!lastFeed) {
                // One line fills the whole buffer: make room for more of it.
                if (used >= limits.longestLine)
                    return false;
                buffer.resize(size_t(std::min<qsizetype>(used * 2, limits.longestLine)));
                continue;
            }
            cut = static_cast<const char*>(lastFeed) - buffer.data() + 1;
        }
        const QByteArrayView block(buffer.data(), cut);
        const LineSearch::Utf8Scan scan = LineSearch::scanUtf8(block);
        if (!scan.valid)
            return false;
        // Cut after a line feed, the block's last line is complete; the next block starts
        // a new line. The last block's breaks need no counting.
        line += LineSearch::searchUtf8(block, scan, matcher, line, sink, !atEnd);
        if (atEnd)
            break;
        std::memmove(buffer.data(), buffer.data() + cut, size_t(used - cut));
        used -= cut;
    }
    return true;
}

std::optional<QList<LineHit>> searchFile(const QByteArray& nativePath, const QueryMatcher& matcher,
                                         const std::atomic_bool& cancelled, std::vector<char>& buffer,
                                         const FileSearchLimits& limits) {
    LineHitList list;
    if (!searchFile(nativePath, matcher, cancelled, buffer, list, limits))
        return std::nullopt;
    return std::move(list.hits);
}
