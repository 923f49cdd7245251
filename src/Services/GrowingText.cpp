#include "GrowingText.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::uintptr_t hugePage = 2 * 1024 * 1024;

void adviseHugePages(const void* data, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(hugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

void appendGrowing(QString& buffer, QStringView piece) {
    const qsizetype needed = buffer.size() + piece.size();
    if (needed > buffer.capacity()) {
        const qsizetype capacity = std::max(needed, buffer.capacity() * 2);
        if (capacity * qsizetype(sizeof(QChar)) < qsizetype(4 * hugePage)) {
            buffer.reserve(capacity);
        } else {
            // A fresh block, advised before anything is copied into it.
            QString grown;
            grown.reserve(capacity);
            adviseHugePages(grown.constData(), std::size_t(capacity) * sizeof(QChar));
            grown.append(buffer);
            buffer = std::move(grown);
        }
    }
    buffer.append(piece);
}
