#pragma once

#include <cstddef>

// How the process hands memory back to the system.
namespace MemoryPolicy {

// Large blocks (a document's whole text, its copies for saving and colouring) are mapped and
// unmapped on their own, so closing a large file returns its memory and opening it again does
// not leave the heap a little bigger each time. Left to itself, the C library raises that
// threshold after the first such block is freed and from then on carves large blocks from a
// heap it rarely gives back.
void returnLargeBlocksToTheSystem();

// Hands the free pages inside the heap back to the system. Worth it after something made of
// very many small blocks went away (the lines and layouts of a large document).
void releaseFreedMemory();
// The same once the event loop has been idle a moment (calls in a row release once), so
// what is let go of later in the same teardown (views, deferred deletes) goes back too.
void releaseFreedMemorySoon();

// The kernel's huge page size (x86-64 and arm64 with 4 KiB pages), and a way to ask for huge
// pages behind the whole huge pages inside [data, data + bytes).
inline constexpr std::size_t hugePageSize = 2 * 1024 * 1024;
void adviseHugePages(const void* data, std::size_t bytes);

// Memory of its own for `bytes` (a whole number of huge pages) that starts on a huge page
// boundary and is backed by huge pages where the kernel allows it: on machines where a fresh
// page costs microseconds to fault in, this decides how fast a long output first fills its
// store. Null when the system has no memory to map. Given back with unmapHugePages().
void* mapHugePages(std::size_t bytes);
void unmapHugePages(void* data, std::size_t bytes);

// A block of memory of its own: from mapHugePages() when `bytes` is a whole number of huge
// pages and the system maps it, else from the heap. Nothing in it is written (or faulted in)
// before its owner writes it; it is given back when the object goes.
class LargeBlock {
public:
    explicit LargeBlock(std::size_t bytes);
    ~LargeBlock();
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    char* data() const { return m_data; }
    std::size_t size() const { return m_bytes; }

private:
    char* m_data = nullptr;
    std::size_t m_bytes = 0;
    bool m_mapped = false;
};

} // namespace MemoryPolicy
