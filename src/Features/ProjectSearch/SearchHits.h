#pragma once

#include "SearchResult.h"
#include "Services/MemoryPolicy.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <memory>
#include <vector>

// A block of memory that one search worker fills with hits: their records from the front,
// their texts from the back. Never changed where hits were handed over, so readers on other
// threads need no lock. A chunk of a whole number of huge pages is backed by huge pages where
// the system allows: a million hits then cost a few hundred page faults.
using HitChunk = MemoryPolicy::LargeBlock;

// One hit in a chunk; its text is the UTF-8 excerpt (see LineSearch::decodeExcerpt).
struct HitRecord {
    qint64 lineNumber;
    quint32 textOffset; // in the chunk
    quint32 textLength;
};

// Hits of one file, in line order, that lie in one chunk.
struct HitRun {
    QByteArray path; // native, shared by every run of the search's file
    std::shared_ptr<const HitChunk> chunk;
    const HitRecord* records = nullptr;
    qsizetype count = 0;

    HitRun sliced(qsizetype from, qsizetype n) const { return {path, chunk, records + from, n}; }
};

struct SearchHitsData {
    std::vector<HitRun> runs;
    std::vector<qsizetype> firstRows; // of each run
    qsizetype count = 0;
};

// A batch of hits as one search hands them over: an implicitly shared value, cheap to copy.
// A hit keeps only its line number and the UTF-8 bytes of its text, and a file's URL and name
// are kept once, as its path: all are turned into strings only when asked for (for the rows
// a list shows).
class SearchHits {
public:
    qsizetype size() const { return d ? d->count : 0; }
    bool isEmpty() const { return size() == 0; }

    qsizetype lineNumber(qsizetype i) const;
    // The hit's text as UTF-8, as kept.
    QByteArrayView excerpt(qsizetype i) const;
    // The hit's text: the line, or an excerpt of a very long one (see LineSearch::lineExcerpt).
    QString matchLine(qsizetype i) const;
    QByteArray nativePath(qsizetype i) const;
    // From the real bytes: a name that is not UTF-8 must still open the file it names.
    QUrl fileURL(qsizetype i) const;
    QString fileName(qsizetype i) const;
    SearchResult at(qsizetype i) const;

    // The memory these hits take: their records and texts, and one record per run of hits.
    qsizetype bytesHeld() const;
    // How many hit texts were decoded since the program started (matchLine and at).
    static qint64 excerptsDecoded();

    // Puts runs together into a batch.
    class Builder {
    public:
        void append(const HitRun& run);
        qsizetype size() const { return m_data ? m_data->count : 0; }
        SearchHits take();

    private:
        std::shared_ptr<SearchHitsData> m_data;
    };

private:
    // The run that holds hit i, and the hit's record.
    const HitRun& runOf(qsizetype i, const HitRecord** record) const;

    std::shared_ptr<const SearchHitsData> d;
};
