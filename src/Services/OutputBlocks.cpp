#include "OutputBlocks.h"

#include "Services/MemoryPolicy.h"
#include "Services/TextUtilities.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t hugePage = MemoryPolicy::hugePageSize;
constexpr qsizetype hugePageChars = qsizetype(hugePage / sizeof(char16_t));

// Blocks of about a sixteenth of the limit: dropping one keeps nearly all of what may stay.
qsizetype blockCharsFor(qsizetype limit) {
    return std::clamp<qsizetype>(limit / 16, 64, 16384);
}

// A block holds at most four times its usual size, and one more character: the line feed
// of a CR LF always stays with its CR.
qsizetype maxBlockChars(qsizetype blockChars) {
    return 4 * blockChars + 1;
}

// A slab holds a quarter of the limit, at most a huge page, and always a few whole blocks.
qsizetype slabCharsFor(qsizetype limit, qsizetype blockChars) {
    return std::max(4 * maxBlockChars(blockChars), std::min(limit / 4, hugePageChars));
}

// 1 for a line break, else 0; without branches, so a run of characters is tested at once.
unsigned breaksLine(char16_t u) {
    return unsigned(char16_t(u - 0x0A) <= 3) | unsigned(u == 0x85) | unsigned((u & 0xFFFE) == 0x2028);
}

// How many characters at the start of `text` are no line break. Looks at sixteen at a time,
// without branching, so the compiler can compare them together.
qsizetype ordinaryRun(const char16_t* text, qsizetype length) {
    constexpr qsizetype step = 16;
    qsizetype i = 0;
    for (; i + step <= length; i += step) {
        unsigned any = 0;
        for (qsizetype k = 0; k < step; ++k)
            any |= breaksLine(text[i + k]);
        if (any != 0)
            break;
    }
    while (i < length && !breaksLine(text[i]))
        ++i;
    return i;
}

} // namespace

void OutputBlocks::SlabRelease::operator()(Slab* slab) const {
    if (slab->mapped)
        MemoryPolicy::unmapHugePages(slab->memory, std::size_t(slab->capacity) * sizeof(char16_t));
    else
        delete[] slab->memory;
    delete slab;
}

OutputBlocks::OutputBlocks(qsizetype limit)
    : m_limit(std::max<qsizetype>(2 * droppedOutputLine.size(), limit)),
      m_blockChars(blockCharsFor(m_limit)) {}

OutputBlocks::~OutputBlocks() = default;

void OutputBlocks::setLimit(qsizetype limit) {
    m_limit = std::max<qsizetype>(2 * droppedOutputLine.size(), limit);
    m_blockChars = blockCharsFor(m_limit);
}

void OutputBlocks::clear() {
    m_blocks.clear();
    // The next run's output goes where this one's began: that memory is not faulted in again.
    if (!m_spare && !m_slabs.empty())
        m_spare = std::move(m_slabs.front());
    m_slabs.clear();
    m_size = 0;
    m_rowLength = 0;
    m_dropped = false;
}

void OutputBlocks::append(QStringView piece) {
    if (piece.isEmpty())
        return;
    const qsizetype room = m_limit - droppedOutputLine.size();
    if (piece.size() > room) {
        // The piece alone passes what is kept: only its end is copied.
        const qsizetype firstRow =
            m_blocks.empty() ? 0 : m_blocks.back().firstRow + m_blocks.back().starts.size();
        m_blocksDropped += qsizetype(m_blocks.size());
        clear();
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
    while (size() > m_limit && m_blocks.size() > 1)
        dropFront();
}

bool OutputBlocks::lastBlockIsClosed(QStringView next) const {
    if (m_blocks.empty())
        return true;
    const Block& last = m_blocks.back();
    const qsizetype size = last.size;
    // The line feed of a CR LF stays with its CR.
    if (size > 0 && last.data[size - 1] == u'\r' && next.front() == u'\n')
        return false;
    if (size >= std::min(4 * m_blockChars, last.capacity - 1))
        return true;
    return size >= m_blockChars && last.starts.last() == size;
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
    block.capacity = maxBlockChars(m_blockChars);
    block.slab = slabFor(block.capacity);
    block.data = block.slab->memory + block.slab->used;
    block.slab->used += block.capacity;
    ++block.slab->blocks;
    // Room for as many rows as the last block had: output tends to go on as it went.
    block.starts.reserve(expectedRows);
    block.starts.append(0);
    block.firstRow = firstRow;
    m_blocks.push_back(std::move(block));
    m_rowLength = 0;
}

OutputBlocks::Slab* OutputBlocks::slabFor(qsizetype characters) {
    if (!m_slabs.empty() && m_slabs.back()->capacity - m_slabs.back()->used >= characters)
        return m_slabs.back().get();
    const qsizetype capacity = std::max(characters, slabCharsFor(m_limit, m_blockChars));
    SlabPointer slab;
    if (m_spare && m_spare->capacity >= characters) {
        slab = std::move(m_spare);
    } else {
        m_spare.reset();
        slab = SlabPointer(new Slab);
        if (capacity % hugePageChars == 0)
            slab->memory =
                static_cast<char16_t*>(MemoryPolicy::mapHugePages(std::size_t(capacity) * sizeof(char16_t)));
        slab->mapped = slab->memory != nullptr;
        if (!slab->mapped)
            slab->memory = new char16_t[std::size_t(capacity)];
        slab->capacity = capacity;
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
    QChar previous = base > 0 ? QChar(block.data[base - 1]) : QChar();
    qsizetype end = std::min(piece.size(), std::min(4 * m_blockChars, block.capacity - 1) - base);
    if (end < piece.size() && end > 0 && piece[end].isLowSurrogate())
        --end;
    end = std::max<qsizetype>(end, 1); // a CR LF's line feed always fits
    const char16_t* text = piece.utf16();
    qsizetype i = 0;
    for (; i < end; ++i) {
        // Ordinary characters up to the next line break, or to where a long row is cut.
        const qsizetype stop = std::min(end, i + std::max<qsizetype>(0, maxRowLength - m_rowLength));
        if (const qsizetype run = ordinaryRun(text + i, stop - i); run > 0) {
            m_rowLength += run;
            previous = QChar(text[i + run - 1]);
            i += run;
            if (i == end)
                break;
        }
        const QChar c = piece[i];
        if (TextUtilities::isLineBreak(c)) {
            if (c == u'\n' && previous == u'\r')
                ++block.starts.last(); // one break: the row begins after the pair
            else
                block.starts.append(qint32(base + i + 1));
            m_rowLength = 0;
            previous = c;
            // Enough for this block: it ends after this line (and after the LF of a CR LF).
            if (base + i + 1 >= m_blockChars &&
                !(c == u'\r' && i + 1 < piece.size() && piece[i + 1] == u'\n')) {
                ++i;
                break;
            }
            continue;
        }
        if (m_rowLength >= maxRowLength && !c.isLowSurrogate()) {
            // A very long line is shown in pieces.
            block.starts.append(qint32(base + i));
            m_rowLength = 0;
            if (base + i >= m_blockChars)
                break;
        }
        ++m_rowLength;
        previous = c;
    }
    std::memcpy(block.data + base, text, std::size_t(i) * sizeof(char16_t));
    block.size += i;
    m_size += i;
    m_charactersCopied += i;
    return i;
}

void OutputBlocks::dropFront() {
    Slab* slab = m_blocks.front().slab;
    m_size -= m_blocks.front().size;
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
    QString all;
    all.reserve(size());
    if (m_dropped)
        all.append(droppedOutputLine);
    for (const Block& block : m_blocks)
        all.append(block.text());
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

QStringView OutputBlocks::rawRow(qsizetype index) const {
    if (m_dropped) {
        if (index == 0)
            return droppedOutputLine;
        --index;
    }
    if (index < 0 || m_blocks.empty() || index >= rowCount() - (m_dropped ? 1 : 0))
        return {};
    const auto [block, k] = find(index);
    const qsizetype from = block->starts[k];
    const qsizetype to = k + 1 < block->starts.size() ? block->starts[k + 1] : block->size;
    return block->text().sliced(from, to - from);
}

QString OutputBlocks::rowWithBreak(qsizetype index) const {
    return rawRow(index).toString();
}

QString OutputBlocks::row(qsizetype index) const {
    QStringView raw = rawRow(index);
    if (!raw.isEmpty() && TextUtilities::isLineBreak(raw.back()))
        raw.chop(raw.endsWith(u"\r\n") ? 2 : 1);
    return raw.toString();
}
