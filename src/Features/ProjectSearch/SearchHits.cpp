/*
 * Maps a flat hit index to its run and record by binary search over each run's first row, and
 * turns a hit's kept bytes into strings only when asked. Builder gathers runs into shared data,
 * and take() hands that data to a batch and starts afresh.
 */
#include "SearchHits.h"

#include "LineSearch.h"
#include "Services/PathUtilities.h"

#include <QFile>
#include <algorithm>
#include <atomic>

namespace {

std::atomic<qint64> decodedExcerpts{0};

} // namespace

const HitRun& SearchHits::runOf(qsizetype i, const HitRecord** record) const {
    const auto& rows = d->firstRows;
    // upper_bound finds the first run starting after i, so the one before it holds i. For example,
    // with firstRows {0, 5, 9} and i = 7, this gives run 1 and record 7 − 5 = 2; i must lie in [0,
    // size()).
    const auto run = size_t(std::upper_bound(rows.begin(), rows.end(), i) - rows.begin() - 1);
    *record = d->runs[run].records + (i - rows[run]);
    return d->runs[run];
}

qsizetype SearchHits::lineNumber(qsizetype i) const {
    const HitRecord* record;
    runOf(i, &record);
    return qsizetype(record->lineNumber);
}

QByteArrayView SearchHits::excerpt(qsizetype i) const {
    const HitRecord* record;
    const HitRun& run = runOf(i, &record);
    return {run.chunk->data() + record->textOffset, qsizetype(record->textLength)};
}

QString SearchHits::matchLine(qsizetype i) const {
    decodedExcerpts.fetch_add(1, std::memory_order_relaxed);
    return LineSearch::decodeExcerpt(excerpt(i));
}

QByteArray SearchHits::nativePath(qsizetype i) const {
    const HitRecord* record;
    return runOf(i, &record).path;
}

QUrl SearchHits::fileURL(qsizetype i) const {
    return PathUtilities::fileURL(nativePath(i));
}

QString SearchHits::fileName(qsizetype i) const {
    return PathUtilities::lastPathComponent(QFile::decodeName(nativePath(i)));
}

SearchResult SearchHits::at(qsizetype i) const {
    return {fileURL(i), fileName(i), lineNumber(i), matchLine(i)};
}

qsizetype SearchHits::bytesHeld() const {
    if (!d)
        return 0;
    // Each run costs its HitRun and its firstRows entry.
    qsizetype bytes = qsizetype(d->runs.size() * (sizeof(HitRun) + sizeof(qsizetype)));
    for (const HitRun& run : d->runs) {
        bytes += run.count * qsizetype(sizeof(HitRecord));
        for (qsizetype k = 0; k < run.count; ++k)
            bytes += run.records[k].textLength;
    }
    return bytes;
}

qint64 SearchHits::excerptsDecoded() {
    return decodedExcerpts.load(std::memory_order_relaxed);
}

void SearchHits::Builder::append(const HitRun& run) {
    if (run.count == 0)
        return;
    if (!m_data)
        m_data = std::make_shared<SearchHitsData>();
    m_data->runs.push_back(run);
    // The run's first row is the hit count before it.
    m_data->firstRows.push_back(m_data->count);
    m_data->count += run.count;
}

SearchHits SearchHits::Builder::take() {
    SearchHits hits;
    hits.d = std::move(m_data);
    // The next append makes new data, so a taken batch is never changed afterwards.
    m_data.reset();
    return hits;
}
