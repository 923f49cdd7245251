#pragma once

#include "LineSearch.h"
#include "SearchHits.h"

#include <QByteArray>
#include <memory>
#include <vector>

// Keeps the hits one search worker finds, file by file, packed into chunks: a hit costs its
// record and the bytes of its text, and a million of them touch few fresh pages. The first
// chunk is small (most searches find little); the others are a huge page each.
class HitStore final : public HitSink {
public:
    static constexpr std::size_t firstChunkSize = 64 * 1024;

    void beginFile(const QByteArray& nativePath);
    void addHit(qsizetype lineNumber, QByteArrayView excerpt) override;
    // The hits added since beginFile, in line order (no runs when there were none).
    std::vector<HitRun> finishFile();
    // Forgets the hits added since beginFile.
    void dropFile();

    // Chunks made so far.
    int chunksMade() const { return m_chunksMade; }

private:
    void closeRun();

    std::shared_ptr<HitChunk> m_chunk;
    std::size_t m_front = 0; // where the records end
    std::size_t m_back = 0;  // where the texts begin
    std::size_t m_runStart = 0;
    // Where the file began, in the chunk it began in (counted by chunksMade).
    int m_fileChunk = 0;
    std::size_t m_fileFront = 0;
    std::size_t m_fileBack = 0;
    QByteArray m_path;
    std::vector<HitRun> m_runs;
    int m_chunksMade = 0;
};
