#include "OutputBlocks.h"

#include "Services/MemoryPolicy.h"
#include "Services/TextUtilities.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype hugePage = qsizetype(MemoryPolicy::hugePageSize);

// Blocks of about a sixteenth of the limit: dropping one keeps nearly all of what may stay.
qsizetype blockBytesFor(qsizetype limit) {
    return std::clamp<qsizetype>(limit / 16, 64, 16384);
}

// Bytes a block keeps free past where it may reach: the rest of a pair and the line feed of
// a CR LF, which always stays with its CR, fit there.
constexpr qsizetype spareBytes = 8;

// A block reaches at most four times its usual size.
qsizetype maxBlockBytes(qsizetype blockBytes) {
    return 4 * blockBytes + spareBytes;
}

// A slab holds a quarter of the limit, at most a huge page, and always a few whole blocks.
qsizetype slabBytesFor(qsizetype limit, qsizetype blockBytes) {
    return std::max(4 * maxBlockBytes(blockBytes), std::min(limit / 4, hugePage));
}

// 1 for a line break, else 0; without branches, so a run of characters is tested at once.
unsigned breaksLine(char16_t u) {
    return unsigned(char16_t(u - 0x0A) <= 3) | unsigned(u == 0x85) | unsigned((u & 0xFFFE) == 0x2028);
}

// 1 for a unit that an ordinary run stops at: a line break or a surrogate (a pair is taken
// whole, and half a pair becomes U+FFFD).
unsigned stopsRun(char16_t u) {
    return breaksLine(u) | unsigned((u & 0xF800) == 0xD800);
}

// The UTF-8 length of a unit that is no surrogate.
unsigned utf8Length(char16_t u) {
    return 1u + unsigned(u >= 0x80) + unsigned(u >= 0x800);
}

// How many units at the start of `text` are ordinary (no line break, no surrogate), with
// their UTF-8 length in `bytes`. Looks at sixteen at a time, without branching, so the
// compiler can handle them together.
qsizetype ordinaryRun(const char16_t* text, qsizetype length, qsizetype& bytes) {
    constexpr qsizetype step = 16;
    qsizetype i = 0;
    qsizetype total = 0;
    for (; i + step <= length; i += step) {
        unsigned stops = 0;
        char16_t any = 0;
        for (qsizetype k = 0; k < step; ++k) {
            stops |= stopsRun(text[i + k]);
            any |= text[i + k];
        }
        if (stops != 0)
            break;
        if (any < 0x80) {
            total += step; // ASCII, the usual case
            continue;
        }
        // Counted in sixteen-bit lanes, so the compiler keeps them in one vector.
        char16_t extra = 0;
        for (qsizetype k = 0; k < step; ++k)
            extra += char16_t(char16_t(text[i + k] >= 0x80) + char16_t(text[i + k] >= 0x800));
        total += step + extra;
    }
    for (; i < length && !stopsRun(text[i]); ++i)
        total += utf8Length(text[i]);
    bytes = total;
    return i;
}

QString decoded(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, outputConverterFlags);
    return decoder.decode(bytes);
}

} // namespace

OutputBlocks::OutputBlocks(qsizetype limit)
    : m_limit(keptOutputLimit(limit)), m_blockBytes(blockBytesFor(m_limit)) {}

OutputBlocks::~OutputBlocks() = default;

void OutputBlocks::setLimit(qsizetype limit) {
    m_limit = keptOutputLimit(limit);
    m_blockBytes = blockBytesFor(m_limit);
}

void OutputBlocks::clear() {
    m_blocks.clear();
    // The next run's output goes where this one's began: that memory is not faulted in again.
    if (!m_spare && !m_slabs.empty())
        m_spare = std::move(m_slabs.front());
    m_slabs.clear();
    m_characters = 0;
    m_bytes = 0;
    m_pendingHigh = 0;
    m_rowLength = 0;
    m_dropped = false;
}

void OutputBlocks::append(QStringView piece) {
    if (piece.isEmpty())
        return;
    if (m_pendingHigh != 0) {
        // The first half of a pair that ended the last piece: whole with its partner, else alone.
        const char16_t pair[2] = {m_pendingHigh, piece.front().unicode()};
        const bool whole = piece.front().isLowSurrogate();
        m_pendingHigh = 0;
        appendWhole(QStringView(pair, whole ? 2 : 1));
        piece = piece.sliced(whole ? 1 : 0);
    }
    if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
        m_pendingHigh = piece.back().unicode();
        piece.chop(1);
        if (m_blocks.empty())
            startBlock(); // the row it will end
    }
    appendWhole(piece);
}

void OutputBlocks::appendWhole(QStringView piece) {
    if (piece.isEmpty())
        return;
    const qsizetype room = m_limit - droppedOutputLine.size();
    if (piece.size() > room) {
        // The piece alone passes what is kept: only its end is copied.
        const qsizetype firstRow =
            m_blocks.empty() ? 0 : m_blocks.back().firstRow + m_blocks.back().starts.size();
        const char16_t pending = m_pendingHigh;
        m_blocksDropped += qsizetype(m_blocks.size());
        clear();
        m_pendingHigh = pending;
        m_dropped = true;
        piece = piece.sliced(keptStart(piece, room));
        startBlock();
        m_blocks.back().firstRow = firstRow;
    }
    while (!piece.isEmpty()) {
        if (lastBlockIsClosed(piece))
            startBlock();
        piece = piece.sliced(appendToLast(piece));
    }
    while (isOverLimit() && m_blocks.size() > 1)
        dropFront();
}

bool OutputBlocks::isOverLimit() const {
    const qsizetype droppedBytes = m_dropped ? droppedOutputLine.size() : 0; // it is ASCII
    return size() > m_limit || m_bytes + droppedBytes > 2 * m_limit;
}

qsizetype OutputBlocks::blockReach(const Block& block) const {
    return std::min(4 * m_blockBytes, block.capacity - spareBytes);
}

bool OutputBlocks::lastBlockIsClosed(QStringView next) const {
    if (m_blocks.empty())
        return true;
    const Block& last = m_blocks.back();
    const qsizetype size = last.size;
    // The line feed of a CR LF stays with its CR.
    if (size > 0 && last.data[size - 1] == '\r' && next.front() == u'\n')
        return false;
    // Not even one more character of three bytes fits.
    if (blockReach(last) - size < 3)
        return true;
    return size >= m_blockBytes && last.starts.last() == size;
}

void OutputBlocks::startBlock() {
    qsizetype firstRow = 0;
    const qsizetype expectedRows = m_blocks.empty() ? 16 : m_blocks.back().starts.size() + 8;
    if (!m_blocks.empty()) {
        Block& last = m_blocks.back();
        // The empty row after its last line break is the new block's first row.
        if (last.starts.size() > 1 && last.starts.last() == last.size)
            last.starts.removeLast();
        firstRow = last.firstRow + last.starts.size();
        // What the block did not fill is the next block's.
        last.slab->used -= last.capacity - last.size;
        last.capacity = last.size;
    }
    Block block;
    block.capacity = maxBlockBytes(m_blockBytes);
    block.slab = slabFor(block.capacity);
    block.data = block.slab->memory.data() + block.slab->used;
    block.slab->used += block.capacity;
    ++block.slab->blocks;
    // Room for as many rows as the last block had: output tends to go on as it went.
    block.starts.reserve(expectedRows);
    block.starts.append(0);
    block.firstRow = firstRow;
    m_blocks.push_back(std::move(block));
    m_rowLength = 0;
}

OutputBlocks::Slab* OutputBlocks::slabFor(qsizetype bytes) {
    if (!m_slabs.empty() && m_slabs.back()->capacity() - m_slabs.back()->used >= bytes)
        return m_slabs.back().get();
    const qsizetype capacity = std::max(bytes, slabBytesFor(m_limit, m_blockBytes));
    SlabPointer slab;
    if (m_spare && m_spare->capacity() >= bytes) {
        slab = std::move(m_spare);
    } else {
        m_spare.reset();
        slab = std::make_unique<Slab>(capacity);
        ++m_slabsAllocated;
    }
    slab->used = 0;
    slab->blocks = 0;
    m_slabs.push_back(std::move(slab));
    return m_slabs.back().get();
}

qsizetype OutputBlocks::appendToLast(QStringView piece) {
    Block& block = m_blocks.back();
    const qsizetype base = block.size;
    bool afterCR = base > 0 && block.data[base - 1] == '\r';
    // Units that surely fit before the block's reach take three bytes at most (a pair takes
    // four for two); the spare bytes past the reach hold the rest of a pair and a CR LF's LF.
    qsizetype end = std::min(piece.size(), std::max<qsizetype>(1, (blockReach(block) - base) / 3));
    if (end < piece.size() && piece[end].isLowSurrogate() && piece[end - 1].isHighSurrogate())
        ++end;
    const char16_t* text = piece.utf16();
    qsizetype i = 0;
    qsizetype bytes = 0; // the UTF-8 length of the first i units
    while (i < end) {
        // Ordinary characters up to the next line break or surrogate, or to where a long row is cut.
        const qsizetype stop = std::min(end, i + std::max<qsizetype>(0, maxRowLength - m_rowLength));
        qsizetype runBytes = 0;
        if (const qsizetype run = ordinaryRun(text + i, stop - i, runBytes); run > 0) {
            m_rowLength += run;
            bytes += runBytes;
            i += run;
            afterCR = false;
            if (i == end)
                break;
        }
        const char16_t c = text[i];
        if (breaksLine(c)) {
            const qsizetype length = utf8Length(c);
            if (c == u'\n' && afterCR)
                ++block.starts.last(); // one break: the row begins after the pair
            else
                block.starts.append(qint32(base + bytes + length));
            m_rowLength = 0;
            afterCR = c == u'\r';
            bytes += length;
            ++i;
            // Enough for this block: it ends after this line (and after the LF of a CR LF).
            if (base + bytes >= m_blockBytes && !(c == u'\r' && i < piece.size() && piece[i] == u'\n'))
                break;
            continue;
        }
        if (m_rowLength >= maxRowLength) {
            // A very long line is shown in pieces (a pair is never cut: it is taken whole below).
            block.starts.append(qint32(base + bytes));
            m_rowLength = 0;
            if (base + bytes >= m_blockBytes)
                break;
            continue;
        }
        // A surrogate: a pair whole, half a pair as U+FFFD (which the encoder writes for it).
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(text[i + 1]);
        bytes += pair ? 4 : 3;
        i += pair ? 2 : 1;
        m_rowLength += pair ? 2 : 1;
        afterCR = false;
    }
    QStringEncoder encoder(QStringConverter::Utf8, outputConverterFlags);
    const char* written = encoder.appendToBuffer(block.data + base, piece.first(i));
    Q_ASSERT(written - (block.data + base) == bytes);
    Q_UNUSED(written);
    block.size += bytes;
    block.characters += i;
    m_characters += i;
    m_bytes += bytes;
    m_charactersCopied += i;
    return i;
}

void OutputBlocks::dropFront() {
    Slab* slab = m_blocks.front().slab;
    m_characters -= m_blocks.front().characters;
    m_bytes -= m_blocks.front().size;
    m_blocks.pop_front();
    // A slab whose blocks are all gone is kept for the next one needed (one such slab at most).
    if (--slab->blocks == 0 && m_slabs.front().get() == slab && m_slabs.size() > 1) {
        m_spare = std::move(m_slabs.front());
        m_slabs.pop_front();
    }
    m_dropped = true;
    ++m_blocksDropped;
}

QString OutputBlocks::text() const {
    QStringDecoder decoder(QStringConverter::Utf8, outputConverterFlags);
    const qsizetype prefix = m_dropped ? droppedOutputLine.size() : 0;
    // The decoder asks for room for the worst case of each block it decodes.
    qsizetype capacity = prefix;
    qsizetype position = prefix;
    for (const Block& block : m_blocks) {
        capacity = std::max(capacity, position + decoder.requiredSpace(block.size));
        position += block.characters;
    }
    QString all;
    all.resize(capacity + 1);
    QChar* out = all.data();
    if (m_dropped)
        std::memcpy(out, droppedOutputLine.constData(), std::size_t(prefix) * sizeof(QChar));
    QChar* end = out + prefix;
    for (const Block& block : m_blocks)
        end = decoder.appendToBuffer(end, block.bytes());
    if (m_pendingHigh != 0)
        *end++ = QChar(m_pendingHigh);
    all.resize(end - out);
    return all;
}

qsizetype OutputBlocks::firstRowNumber() const {
    return m_blocks.empty() ? 0 : m_blocks.front().firstRow;
}

qsizetype OutputBlocks::rowCount() const {
    const qsizetype held = m_blocks.empty() ? 0
                                            : m_blocks.back().firstRow + m_blocks.back().starts.size() -
                                                  m_blocks.front().firstRow;
    return held + (m_dropped ? 1 : 0);
}

std::pair<const OutputBlocks::Block*, qsizetype> OutputBlocks::find(qsizetype heldRow) const {
    const qsizetype wanted = m_blocks.front().firstRow + heldRow;
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), wanted,
                               [](qsizetype row, const Block& block) { return row < block.firstRow; });
    --it;
    return {&*it, wanted - it->firstRow};
}

QByteArrayView OutputBlocks::rawRow(qsizetype index) const {
    if (index < 0 || m_blocks.empty() || index >= rowCount() - (m_dropped ? 1 : 0))
        return {};
    const auto [block, k] = find(index);
    const qsizetype from = block->starts[k];
    const qsizetype to = k + 1 < block->starts.size() ? block->starts[k + 1] : block->size;
    return block->bytes().sliced(from, to - from);
}

QString OutputBlocks::decodedRow(qsizetype index) const {
    if (m_dropped) {
        if (index == 0)
            return droppedOutputLine;
        --index;
    }
    QString row = decoded(rawRow(index));
    if (m_pendingHigh != 0 && !m_blocks.empty() && index == rowCount() - (m_dropped ? 2 : 1))
        row += QChar(m_pendingHigh);
    return row;
}

QString OutputBlocks::rowWithBreak(qsizetype index) const {
    return decodedRow(index);
}

QString OutputBlocks::row(qsizetype index) const {
    QString row = decodedRow(index);
    if (!row.isEmpty() && TextUtilities::isLineBreak(row.back()))
        row.chop(row.endsWith(u"\r\n") ? 2 : 1);
    return row;
}
