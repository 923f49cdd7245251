#include "MemoryPolicy.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdint>
#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryPolicy {

void returnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
    // A fixed threshold also keeps the library from raising it later.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
    // Every worker thread would get a heap of its own, and what a pass over a long text
    // frees there stays with that thread: a few shared heaps give it back.
    mallopt(M_ARENA_MAX, 2);
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseFreedMemorySoon() {
    static QTimer* timer = nullptr;
    if (!timer) {
        if (!QCoreApplication::instance())
            return releaseFreedMemory();
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(250);
        QObject::connect(timer, &QTimer::timeout, [] { releaseFreedMemory(); });
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { timer = nullptr; });
    }
    timer->start();
}

void adviseHugePages(const void* data, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + hugePageSize - 1) & ~std::uintptr_t(hugePageSize - 1);
    const std::uintptr_t end = (start + bytes) & ~std::uintptr_t(hugePageSize - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* mapHugePages(std::size_t bytes) {
    void* base =
        ::mmap(nullptr, bytes + hugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    // Mapped a huge page larger than asked, so that the part kept can start on a boundary.
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t aligned = (start + hugePageSize - 1) & ~std::uintptr_t(hugePageSize - 1);
    if (aligned > start)
        ::munmap(base, aligned - start);
    if (const std::uintptr_t after = start + bytes + hugePageSize - (aligned + bytes); after > 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), after);
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void unmapHugePages(void* data, std::size_t bytes) {
    if (data)
        ::munmap(data, bytes);
}

LargeBlock::LargeBlock(std::size_t bytes) : m_bytes(bytes) {
    if (bytes > 0 && bytes % hugePageSize == 0)
        m_data = static_cast<char*>(mapHugePages(bytes));
    m_mapped = m_data != nullptr;
    if (!m_mapped)
        m_data = new char[bytes];
}

LargeBlock::~LargeBlock() {
    if (m_mapped)
        unmapHugePages(m_data, m_bytes);
    else
        delete[] m_data;
}

} // namespace MemoryPolicy
