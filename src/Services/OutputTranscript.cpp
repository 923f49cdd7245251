#include "OutputTranscript.h"

#include "Services/MemoryPolicy.h"
#include "Services/TextUtilities.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace {

// Blocks of an eighth of the limit, at most a huge page: dropping one keeps most of what may stay.
qsizetype transcriptBlockBytes(qsizetype limit) {
    return std::clamp<qsizetype>(limit / 8, 16, qsizetype(MemoryPolicy::hugePageSize));
}

// UTF-16 units of valid UTF-8: one per character, two for those that take four bytes.
qsizetype countCharacters(QByteArrayView utf8) {
    qsizetype count = 0;
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        count += qsizetype((b & 0xC0) != 0x80) + qsizetype(b >= 0xF0);
    }
    return count;
}

// The length of the line break that ends at `end` in `utf8` (bytes before it), or 0.
qsizetype breakEndingAt(QByteArrayView utf8, qsizetype end) {
    if (end >= 1 && utf8[end - 1] >= 0x0A && utf8[end - 1] <= 0x0D)
        return 1;
    if (end >= 2 && utf8.sliced(end - 2, 2) == QByteArrayView("\xC2\x85"))
        return 2;
    if (end >= 3 && (utf8.sliced(end - 3, 3) == QByteArrayView("\xE2\x80\xA8") ||
                     utf8.sliced(end - 3, 3) == QByteArrayView("\xE2\x80\xA9")))
        return 3;
    return 0;
}

} // namespace

OutputTranscript::OutputTranscript(qsizetype limit)
    : m_limit(keptOutputLimit(limit)), m_blockBytes(transcriptBlockBytes(m_limit)) {}

OutputTranscript::~OutputTranscript() = default;

void OutputTranscript::setLimit(qsizetype limit) {
    m_limit = keptOutputLimit(limit);
    m_blockBytes = transcriptBlockBytes(m_limit);
}

void OutputTranscript::clear() {
    // The next run's text goes where this one's began: its memory is not faulted in again.
    if (!m_spare && !m_blocks.empty())
        m_spare = std::move(m_blocks.front().memory);
    m_blocks.clear();
    m_characters = 0;
    m_bytes = 0;
    m_dropped = false;
}

qsizetype OutputTranscript::bytesReserved() const {
    qsizetype bytes = m_spare ? qsizetype(m_spare->size()) : 0;
    for (const Block& block : m_blocks)
        bytes += qsizetype(block.memory->size());
    return bytes;
}

void OutputTranscript::append(QStringView text) {
    QStringEncoder encoder(QStringConverter::Utf8, outputConverterFlags);
    while (!text.isEmpty()) {
        // A UTF-16 unit takes at most three bytes (a pair, two units, takes four).
        qsizetype take = m_blocks.empty() ? 0 : std::min(text.size(), m_blocks.back().room() / 3);
        if (take < text.size() && take > 0 && text[take - 1].isHighSurrogate())
            --take;
        if (take == 0) {
            startBlock();
            continue;
        }
        Block& last = m_blocks.back();
        char* end = encoder.appendToBuffer(last.memory->data() + last.size, text.first(take));
        const qsizetype bytes = end - (last.memory->data() + last.size);
        last.size += bytes;
        last.characters += take;
        m_bytes += bytes;
        m_characters += take;
        m_bytesCopied += bytes;
        m_charactersEncoded += take;
        text = text.sliced(take);
    }
    while (isOverLimit() && m_blocks.size() > 1)
        dropFront();
}

void OutputTranscript::appendUtf8(QByteArrayView utf8, qsizetype characters) {
    while (!utf8.isEmpty()) {
        if (m_blocks.empty() || m_blocks.back().room() == 0) {
            startBlock();
            continue;
        }
        const qsizetype room = m_blocks.back().room();
        if (utf8.size() <= room) {
            copyToLast(utf8, characters);
            break;
        }
        // What fits, up to a character's first byte.
        qsizetype cut = room;
        while (cut > 0 && TextUtilities::isUtf8Continuation(utf8[cut]))
            --cut;
        if (cut == 0) {
            startBlock();
            continue;
        }
        const qsizetype taken = countCharacters(utf8.first(cut));
        copyToLast(utf8.first(cut), taken);
        utf8 = utf8.sliced(cut);
        characters -= taken;
    }
    while (isOverLimit() && m_blocks.size() > 1)
        dropFront();
}

void OutputTranscript::copyToLast(QByteArrayView utf8, qsizetype characters) {
    Block& last = m_blocks.back();
    std::memcpy(last.memory->data() + last.size, utf8.data(), std::size_t(utf8.size()));
    last.size += utf8.size();
    last.characters += characters;
    m_bytes += utf8.size();
    m_characters += characters;
    m_bytesCopied += utf8.size();
}

void OutputTranscript::startBlock() {
    // Memory let go of by a dropped block holds the new one: dropped first when there is no
    // spare, else the spare is taken first and the dropped block becomes the next spare.
    if (!m_spare) {
        while (isOverLimit() && m_blocks.size() > 1)
            dropFront();
    }
    MemoryPointer memory;
    if (m_spare && qsizetype(m_spare->size()) == m_blockBytes) {
        memory = std::move(m_spare);
    } else {
        m_spare.reset();
        // Blocks of a huge page for the usual limit: the first megabytes of a long run do not
        // fault in page by page.
        memory = std::make_unique<MemoryPolicy::LargeBlock>(std::size_t(m_blockBytes));
        ++m_blocksAllocated;
    }
    Block block;
    block.memory = std::move(memory);
    m_blocks.push_back(std::move(block));
    while (isOverLimit() && m_blocks.size() > 1)
        dropFront();
}

bool OutputTranscript::isOverLimit() const {
    const qsizetype droppedBytes = m_dropped ? droppedOutputLine.size() : 0; // it is ASCII
    return size() > m_limit || m_bytes + droppedBytes > 2 * m_limit;
}

void OutputTranscript::dropFront() {
    Block& front = m_blocks.front();
    const QByteArrayView dropped = front.bytes();
    const bool endsLine = breakEndingAt(dropped, dropped.size()) > 0;
    const bool endsInCR = !dropped.isEmpty() && dropped.back() == '\r';
    m_characters -= front.characters;
    m_bytes -= front.size - front.start;
    if (!m_spare)
        m_spare = std::move(front.memory);
    m_blocks.pop_front();
    m_dropped = true;
    if (m_blocks.empty())
        return;
    Block& next = m_blocks.front();
    qsizetype skip = 0;
    if (endsLine) {
        // The cut fell after a line break; the line feed of a CR LF goes with its CR.
        if (endsInCR && next.size > 0 && next.memory->data()[0] == '\n')
            skip = 1;
    } else {
        const QByteArrayView bytes = next.bytes();
        const qsizetype searchEnd = std::min(bytes.size(), std::min(keptLineSearch, m_limit / 4));
        for (qsizetype i = 1; i <= searchEnd; ++i) {
            if (breakEndingAt(bytes, i) == 0)
                continue;
            if (bytes[i - 1] == '\r') {
                if (i == bytes.size())
                    break; // its line feed may begin the next block: no cut inside a CR LF
                if (bytes[i] == '\n')
                    ++i;
            }
            skip = i;
            break;
        }
    }
    if (skip > 0) {
        const qsizetype characters = countCharacters(next.bytes().first(skip));
        next.start += skip;
        next.characters -= characters;
        m_characters -= characters;
        m_bytes -= skip;
    }
}

QString OutputTranscript::text() const {
    QStringDecoder decoder(QStringConverter::Utf8, outputConverterFlags);
    const qsizetype prefix = m_dropped ? droppedOutputLine.size() : 0;
    // The decoder asks for room for the worst case of each block it decodes.
    qsizetype capacity = prefix;
    qsizetype position = prefix;
    for (const Block& block : m_blocks) {
        capacity = std::max(capacity, position + decoder.requiredSpace(block.bytes().size()));
        position += block.characters;
    }
    QString all;
    all.resize(capacity);
    QChar* out = all.data();
    if (m_dropped)
        std::memcpy(out, droppedOutputLine.constData(), std::size_t(prefix) * sizeof(QChar));
    QChar* end = out + prefix;
    for (const Block& block : m_blocks)
        end = decoder.appendToBuffer(end, block.bytes());
    all.resize(end - out);
    return all;
}

void OutputTranscript::read(const std::function<void(QStringView)>& take) const {
    if (m_dropped)
        take(droppedOutputLine);
    QStringDecoder decoder(QStringConverter::Utf8, outputConverterFlags);
    QString piece;
    for (const Block& block : m_blocks) {
        const QByteArrayView bytes = block.bytes();
        if (bytes.isEmpty())
            continue;
        piece.resize(decoder.requiredSpace(bytes.size()));
        const QChar* end = decoder.appendToBuffer(piece.data(), bytes);
        take(QStringView(piece.constData(), end - piece.constData()));
    }
}
