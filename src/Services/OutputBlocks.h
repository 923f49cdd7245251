#pragma once

#include "Services/GrowingText.h"
#include "Services/MemoryPolicy.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <deque>
#include <memory>

// The newest part of a program's output, held in blocks of whole lines, with the start of
// every row (a line, or a piece of a very long line) recorded as it arrives. Appending
// scans each character once and copies it once, as UTF-8: the usual mostly-ASCII output
// takes half the memory it would as UTF-16, and a view decodes only the rows it paints.
// Staying within the limit drops whole blocks from the front, so no kept text ever moves.
//
// The blocks lie one after the other in large slabs of memory, which go (or are kept for
// reuse) once the last of their blocks is dropped; slabs as large as a huge page ask the
// kernel for huge pages, so the first megabytes of a long run do not fault in page by page.
//
// At most `limit` characters (UTF-16 units) are kept, and at most twice as many bytes. A
// surrogate that has no partner is kept as U+FFFD; one whose partner may come with the next
// piece waits for it.
class OutputBlocks {
public:
    // Rows longer than this are shown in pieces of this length.
    static constexpr qsizetype maxRowLength = 2048;

    explicit OutputBlocks(qsizetype limit = outputLimit);
    ~OutputBlocks();
    OutputBlocks(const OutputBlocks&) = delete;
    OutputBlocks& operator=(const OutputBlocks&) = delete;

    // The most characters kept, with the line that stands for dropped output; a smaller
    // limit (for tests) takes effect from the next append.
    void setLimit(qsizetype limit);
    qsizetype limit() const { return m_limit; }

    void append(QStringView piece);
    void clear();

    bool isEmpty() const { return m_characters == 0 && m_pendingHigh == 0 && !m_dropped; }
    // Whether the start was dropped (droppedOutputLine then stands for it as row 0).
    bool hasDropped() const { return m_dropped; }
    // Characters held, droppedOutputLine included.
    qsizetype size() const {
        return m_characters + (m_pendingHigh != 0 ? 1 : 0) + (m_dropped ? droppedOutputLine.size() : 0);
    }
    // Everything held, exactly as received, after droppedOutputLine when the start was dropped.
    QString text() const;

    qsizetype rowCount() const;
    // The number the first held row had when it arrived: it grows as blocks are dropped, so
    // a view can keep its place in the text.
    qsizetype firstRowNumber() const;
    // A row without its line break.
    QString row(qsizetype index) const;
    // A row with its line break: the rows in order, joined, give text().
    QString rowWithBreak(qsizetype index) const;

    // Bounded-work counters: characters copied in, blocks dropped from the front, bytes held.
    qsizetype charactersCopied() const { return m_charactersCopied; }
    qsizetype blocksDropped() const { return m_blocksDropped; }
    qsizetype blockCount() const { return qsizetype(m_blocks.size()); }
    qsizetype bytesHeld() const { return m_bytes; }
    // Slabs taken from the system since creation (a slab kept for reuse is not taken again).
    qsizetype slabsAllocated() const { return m_slabsAllocated; }

private:
    struct Slab {
        explicit Slab(qsizetype capacity) : memory(std::size_t(capacity)) {}
        qsizetype capacity() const { return qsizetype(memory.size()); }
        MemoryPolicy::LargeBlock memory;
        qsizetype used = 0;
        qsizetype blocks = 0; // held blocks that lie in it
    };
    using SlabPointer = std::unique_ptr<Slab>;

    struct Block {
        char* data = nullptr;
        qsizetype size = 0;     // bytes
        qsizetype capacity = 0; // bytes
        qsizetype characters = 0;
        Slab* slab = nullptr;
        QList<qint32> starts; // the byte where each row begins; the first is 0
        qsizetype firstRow = 0;
        QByteArrayView bytes() const { return QByteArrayView(data, size); }
    };

    void appendWhole(QStringView piece);
    // Appends what fits into the last block; returns the characters taken.
    qsizetype appendToLast(QStringView piece);
    bool lastBlockIsClosed(QStringView next) const;
    qsizetype blockReach(const Block& block) const;
    void startBlock();
    // Room for a block of `bytes` at the end of the newest slab, or in a new one.
    Slab* slabFor(qsizetype bytes);
    bool isOverLimit() const;
    void dropFront();
    // The block and the row within it for a row of the held text.
    std::pair<const Block*, qsizetype> find(qsizetype heldRow) const;
    QByteArrayView rawRow(qsizetype index) const;
    // The row's text; the last row ends with a surrogate that waits for its partner.
    QString decodedRow(qsizetype index) const;

    qsizetype m_limit;
    qsizetype m_blockBytes;
    std::deque<Block> m_blocks;
    std::deque<SlabPointer> m_slabs; // in the order of the blocks in them
    SlabPointer m_spare;             // the last slab let go of, for the next one needed
    qsizetype m_slabsAllocated = 0;
    qsizetype m_characters = 0; // UTF-16 units in the blocks
    qsizetype m_bytes = 0;
    char16_t m_pendingHigh = 0; // a piece's last unit, the first half of a pair whose second may come next
    qsizetype m_rowLength = 0;  // characters since the last row start
    bool m_dropped = false;
    qsizetype m_charactersCopied = 0;
    qsizetype m_blocksDropped = 0;
};
