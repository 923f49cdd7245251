#pragma once

#include "Services/GrowingText.h"
#include "Services/MemoryPolicy.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <deque>
#include <functional>
#include <memory>

// The newest part of a run's transcript, kept as UTF-8: what a program wrote goes in as the
// bytes it was read as, so keeping it costs a copy of those bytes, and half the memory of
// the same text as QString for the usual mostly-ASCII output. The text is decoded only when
// someone asks for it.
//
// At most `limit` characters (UTF-16 units, droppedOutputLine included) and at most twice as
// many bytes are kept, so the store never holds more memory than the same text as QString
// would. Staying within the limit drops whole blocks from the front; the first kept line
// then starts after the line break nearest the cut.
class OutputTranscript {
public:
    explicit OutputTranscript(qsizetype limit = outputLimit);
    ~OutputTranscript();
    OutputTranscript(const OutputTranscript&) = delete;
    OutputTranscript& operator=(const OutputTranscript&) = delete;

    // A smaller limit (for tests) takes effect from the next append.
    void setLimit(qsizetype limit);
    qsizetype limit() const { return m_limit; }

    // Appends text, encoded as UTF-8.
    void append(QStringView text);
    // Appends bytes as they are. They must be valid UTF-8, begin and end on whole characters,
    // and decode to `characters` UTF-16 units.
    void appendUtf8(QByteArrayView utf8, qsizetype characters);
    void clear();

    bool isEmpty() const { return m_characters == 0 && !m_dropped; }
    bool hasDropped() const { return m_dropped; }
    // Characters (UTF-16 units) held, droppedOutputLine included.
    qsizetype size() const { return m_characters + (m_dropped ? droppedOutputLine.size() : 0); }
    // Everything held, after droppedOutputLine when the start was dropped.
    QString text() const;
    // Hands the text to `take` in pieces of whole characters, in order, without building it
    // whole: the pieces, joined, are text(). A piece is valid only during the call.
    void read(const std::function<void(QStringView)>& take) const;

    // Bounded-work counters: bytes copied in, characters that had to be encoded (text that
    // did not come as UTF-8), blocks of memory taken from the system (a block dropped from
    // the front is reused for the next one, so it is not taken again).
    qsizetype bytesCopied() const { return m_bytesCopied; }
    qsizetype charactersEncoded() const { return m_charactersEncoded; }
    qsizetype blocksAllocated() const { return m_blocksAllocated; }
    // Bytes of memory the held blocks take.
    qsizetype bytesReserved() const;

private:
    using MemoryPointer = std::unique_ptr<MemoryPolicy::LargeBlock>;

    struct Block {
        MemoryPointer memory;
        qsizetype start = 0; // where the kept text begins (after a cut at the front)
        qsizetype size = 0;  // bytes used, from the memory's start
        qsizetype characters = 0;
        QByteArrayView bytes() const { return QByteArrayView(memory->data() + start, size - start); }
        qsizetype room() const { return qsizetype(memory->size()) - size; }
    };

    void startBlock();
    // Copies bytes that fit into the last block.
    void copyToLast(QByteArrayView utf8, qsizetype characters);
    bool isOverLimit() const;
    void dropFront();
    // The first kept line starts after the line break nearest the start of the front block.
    void startFrontAtLine();

    qsizetype m_limit;
    qsizetype m_blockBytes;
    std::deque<Block> m_blocks;
    MemoryPointer m_spare; // the last block dropped, for the next one needed
    qsizetype m_characters = 0;
    qsizetype m_bytes = 0;
    bool m_dropped = false;
    qsizetype m_bytesCopied = 0;
    qsizetype m_charactersEncoded = 0;
    qsizetype m_blocksAllocated = 0;
};
