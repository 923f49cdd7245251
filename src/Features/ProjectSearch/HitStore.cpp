/*
 * Packs one search worker's hits into chunks, record headers growing from the front and excerpt
 * bytes from the back until they meet. beginFile marks where a file starts and addHit appends to
 * it. Whenever a chunk fills, the records since the last cut become one run. finishFile cuts the
 * last run and hands over the file's runs, while dropFile rewinds to the mark.
 */
#include "HitStore.h"

#include "Services/MemoryPolicy.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

void HitStore::beginFile(const QByteArray& nativePath) {
    m_path = nativePath;
    m_runs.clear();
    m_runStart = m_front;
    m_fileChunk = m_chunksMade;
    m_fileFront = m_front;
    m_fileBack = m_back;
}

void HitStore::addHit(qsizetype lineNumber, QByteArrayView excerpt) {
    const auto length = std::size_t(excerpt.size());
    // A new chunk is needed when there is none yet, or when the gap between records and texts
    // cannot take one more record and its text.
    if (!m_chunk || m_back - m_front < sizeof(HitRecord) + length) {
        closeRun();
        constexpr std::size_t huge = MemoryPolicy::hugePageSize;
        std::size_t size = m_chunksMade == 0 ? firstChunkSize : huge;
        if (sizeof(HitRecord) + length > size) // an excerpt is a few kilobytes at most
            size = (sizeof(HitRecord) + length + huge - 1) / huge * huge;
        m_chunk = std::make_shared<HitChunk>(size);
        ++m_chunksMade;
        m_front = 0;
        m_back = m_chunk->size();
        m_runStart = 0;
    }
    m_back -= length;
    std::memcpy(m_chunk->data() + m_back, excerpt.data(), length);
    new (m_chunk->data() + m_front) HitRecord{qint64(lineNumber), quint32(m_back), quint32(length)};
    m_front += sizeof(HitRecord);
}

void HitStore::closeRun() {
    if (m_chunk && m_front > m_runStart) {
        const auto* records = reinterpret_cast<const HitRecord*>(m_chunk->data() + m_runStart);
        m_runs.push_back({m_path, m_chunk, records, qsizetype((m_front - m_runStart) / sizeof(HitRecord))});
    }
    m_runStart = m_front;
}

std::vector<HitRun> HitStore::finishFile() {
    closeRun();
    return std::exchange(m_runs, {});
}

void HitStore::dropFile() {
    m_runs.clear();
    // No chunk was made since beginFile, so rewind front and back to where the file began.
    if (m_chunksMade == m_fileChunk) {
        m_front = m_fileFront;
        m_back = m_fileBack;
    } else if (m_chunk) { // began in an earlier chunk: this one holds only the dropped hits
        m_front = 0;
        m_back = m_chunk->size();
    }
    m_runStart = m_front;
}
