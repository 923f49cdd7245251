#include "OutputBlocks.h"

#include "Services/TextUtilities.h"

#include <algorithm>

namespace {

// Blocks of about a sixteenth of the limit: dropping one keeps nearly all of what may stay.
qsizetype blockCharsFor(qsizetype limit) {
    return std::clamp<qsizetype>(limit / 16, 64, 16384);
}

} // namespace

OutputBlocks::OutputBlocks(qsizetype limit)
    : m_limit(std::max<qsizetype>(2 * droppedOutputLine.size(), limit)),
      m_blockChars(blockCharsFor(m_limit)) {}

void OutputBlocks::setLimit(qsizetype limit) {
    m_limit = std::max<qsizetype>(2 * droppedOutputLine.size(), limit);
    m_blockChars = blockCharsFor(m_limit);
}

void OutputBlocks::clear() {
    m_blocks.clear();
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
    const qsizetype size = last.text.size();
    // The line feed of a CR LF stays with its CR.
    if (size > 0 && last.text.back() == u'\r' && next.front() == u'\n')
        return false;
    if (size >= 4 * m_blockChars)
        return true;
    return size >= m_blockChars && last.starts.last() == size;
}

void OutputBlocks::startBlock() {
    qsizetype firstRow = 0;
    if (!m_blocks.empty()) {
        Block& last = m_blocks.back();
        // The empty row after its last line break is the new block's first row.
        if (last.starts.size() > 1 && last.starts.last() == last.text.size())
            last.starts.removeLast();
        firstRow = last.firstRow + last.starts.size();
    }
    Block block;
    block.text.reserve(std::min(4 * m_blockChars, m_blockChars + maxRowLength));
    block.starts.append(0);
    block.firstRow = firstRow;
    m_blocks.push_back(std::move(block));
    m_rowLength = 0;
}

qsizetype OutputBlocks::appendToLast(QStringView piece) {
    Block& block = m_blocks.back();
    const qsizetype base = block.text.size();
    QChar previous = base > 0 ? block.text.back() : QChar();
    qsizetype end = std::min(piece.size(), 4 * m_blockChars - base);
    if (end < piece.size() && end > 0 && piece[end].isLowSurrogate())
        --end;
    end = std::max<qsizetype>(end, 1); // a CR LF's line feed always fits
    qsizetype i = 0;
    for (; i < end; ++i) {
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
    block.text.append(piece.first(i));
    m_size += i;
    m_charactersCopied += i;
    return i;
}

void OutputBlocks::dropFront() {
    m_size -= m_blocks.front().text.size();
    m_blocks.pop_front();
    m_dropped = true;
    ++m_blocksDropped;
}

QString OutputBlocks::text() const {
    QString all;
    all.reserve(size());
    if (m_dropped)
        all.append(droppedOutputLine);
    for (const Block& block : m_blocks)
        all.append(block.text);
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
    const qsizetype to = k + 1 < block->starts.size() ? block->starts[k + 1] : block->text.size();
    return QStringView(block->text).sliced(from, to - from);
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
