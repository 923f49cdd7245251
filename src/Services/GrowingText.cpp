#include "GrowingText.h"

#include "Services/MemoryPolicy.h"
#include "Services/TextUtilities.h"

#include <algorithm>
#include <cstring>

void appendGrowing(QString& buffer, QStringView piece, qsizetype maxCapacity) {
    const qsizetype needed = buffer.size() + piece.size();
    if (needed > buffer.capacity()) {
        qsizetype capacity = std::max(needed, buffer.capacity() * 2);
        if (maxCapacity > 0)
            capacity = std::max(needed, std::min(capacity, maxCapacity));
        if (capacity * qsizetype(sizeof(QChar)) < qsizetype(4 * MemoryPolicy::hugePageSize)) {
            buffer.reserve(capacity);
        } else {
            // A fresh block, advised before anything is copied into it.
            QString grown;
            grown.reserve(capacity);
            MemoryPolicy::adviseHugePages(grown.constData(), std::size_t(capacity) * sizeof(QChar));
            grown.append(buffer);
            buffer = std::move(grown);
        }
    }
    buffer.append(piece);
}

qsizetype keptStart(QStringView text, qsizetype keep) {
    qsizetype start = std::max<qsizetype>(0, text.size() - std::max<qsizetype>(0, keep));
    if (start == 0)
        return 0;
    // Never so far that little of what was meant to stay is left.
    const qsizetype searchEnd = std::min(text.size(), start + std::min(keptLineSearch, keep / 4));
    for (qsizetype i = start - 1; i < searchEnd; ++i) {
        if (TextUtilities::isLineBreak(text[i]) &&
            !(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            return i + 1;
    }
    if (start < text.size() && text[start].isLowSurrogate())
        ++start;
    return start;
}

bool appendBounded(QString& buffer, QStringView piece, qsizetype limit) {
    if (buffer.size() + piece.size() <= limit) {
        appendGrowing(buffer, piece, limit);
        return false;
    }
    const qsizetype keep = std::max<qsizetype>(0, limit / 2 - droppedOutputLine.size());
    if (piece.size() >= keep) {
        // The piece alone fills what is kept.
        QString kept;
        kept.reserve(limit);
        kept.append(droppedOutputLine);
        kept.append(piece.mid(keptStart(piece, keep)));
        buffer = std::move(kept);
        return true;
    }
    const qsizetype start = keptStart(buffer, keep - piece.size());
    const qsizetype rest = buffer.size() - start;
    // In place, within the block the text already has: no new memory to fault in, and the
    // capacity stays for the text that follows.
    QChar* data = buffer.data();
    std::memmove(data + droppedOutputLine.size(), data + start, std::size_t(rest) * sizeof(QChar));
    std::memcpy(data, droppedOutputLine.constData(), std::size_t(droppedOutputLine.size()) * sizeof(QChar));
    buffer.resize(droppedOutputLine.size() + rest);
    buffer.append(piece);
    return true;
}
