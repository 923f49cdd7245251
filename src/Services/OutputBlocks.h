#pragma once

#include "Services/GrowingText.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <deque>
#include <memory>

// The newest part of a program's output, held in blocks of whole lines, with the start of
// every row (a line, or a piece of a very long line) recorded as it arrives. Appending
// copies each character once and scans it once; staying within the limit drops whole
// blocks from the front, so no kept text ever moves. A view reads any row directly, so it
// can paint just the rows on screen.
//
// The blocks lie one after the other in large slabs of memory, which go (or are kept for
// reuse) once the last of their blocks is dropped; slabs as large as a huge page ask the
// kernel for huge pages, so the first megabytes of a long run do not fault in page by page.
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

    bool isEmpty() const { return m_size == 0 && !m_dropped; }
    // Whether the start was dropped (droppedOutputLine then stands for it as row 0).
    bool hasDropped() const { return m_dropped; }
    // Characters held, droppedOutputLine included.
    qsizetype size() const { return m_size + (m_dropped ? droppedOutputLine.size() : 0); }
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

    // Bounded-work counters: characters copied in, blocks dropped from the front.
    qsizetype charactersCopied() const { return m_charactersCopied; }
    qsizetype blocksDropped() const { return m_blocksDropped; }
    qsizetype blockCount() const { return qsizetype(m_blocks.size()); }
    // Slabs taken from the system since creation (a slab kept for reuse is not taken again).
    qsizetype slabsAllocated() const { return m_slabsAllocated; }

private:
    struct Slab {
        char16_t* memory = nullptr;
        qsizetype capacity = 0; // characters
        qsizetype used = 0;
        qsizetype blocks = 0; // held blocks that lie in it
        bool mapped = false;  // mapped on its own (huge pages), else from the heap
    };
    struct SlabRelease {
        void operator()(Slab* slab) const;
    };
    using SlabPointer = std::unique_ptr<Slab, SlabRelease>;

    struct Block {
        char16_t* data = nullptr;
        qsizetype size = 0;
        qsizetype capacity = 0;
        Slab* slab = nullptr;
        QList<qint32> starts; // where each row begins; the first is 0
        qsizetype firstRow = 0;
        QStringView text() const { return QStringView(data, size); }
    };

    // Appends what fits into the last block; returns the characters taken.
    qsizetype appendToLast(QStringView piece);
    bool lastBlockIsClosed(QStringView next) const;
    void startBlock();
    // Room for a block of `characters` at the end of the newest slab, or in a new one.
    Slab* slabFor(qsizetype characters);
    void dropFront();
    // The block and the row within it for a row of the held text.
    std::pair<const Block*, qsizetype> find(qsizetype heldRow) const;
    QStringView rawRow(qsizetype index) const;

    qsizetype m_limit;
    qsizetype m_blockChars;
    std::deque<Block> m_blocks;
    std::deque<SlabPointer> m_slabs; // in the order of the blocks in them
    SlabPointer m_spare;             // the last slab let go of, for the next one needed
    qsizetype m_slabsAllocated = 0;
    qsizetype m_size = 0;
    qsizetype m_rowLength = 0; // characters since the last row start
    bool m_dropped = false;
    qsizetype m_charactersCopied = 0;
    qsizetype m_blocksDropped = 0;
};
