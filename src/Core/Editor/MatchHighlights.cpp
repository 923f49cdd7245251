/*
 * Keeps search matches as a sorted list split into shared chunks and answers position queries with
 * two binary searches. These go first over the chunks, then inside one chunk. m_firstIndex holds
 * each chunk's starting index, so an overall index maps back to a chunk and an offset.
 */
#include "MatchHighlights.h"

#include <algorithm>

void MatchRanges::append(std::shared_ptr<const MatchChunk> chunk) {
    // Refusing empty chunks keeps every stored chunk non-empty, which at() and partitionPoint's
    // use of back() rely on.
    if (!chunk || chunk->empty())
        return;
    m_firstIndex.push_back(m_size);
    m_size += chunk->size();
    m_chunks.push_back(std::move(chunk));
}

void MatchRanges::clear() {
    m_chunks.clear();
    m_firstIndex.clear();
    m_size = 0;
}

const MatchRange& MatchRanges::at(size_t index) const {
    // With first indexes {0, 3, 7}, index 5 finds 7 by upper_bound, steps back to 3, and reads
    // chunk 1 at offset 2; index must be below size().
    const auto chunk = std::upper_bound(m_firstIndex.begin(), m_firstIndex.end(), index) - 1;
    const size_t c = size_t(chunk - m_firstIndex.begin());
    return (*m_chunks[c])[index - *chunk];
}

template <typename Before> size_t MatchRanges::partitionPoint(Before before) const {
    // The first chunk whose last match is not before the point holds it.
    const auto chunk = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                            [&](const auto& c) { return before(c->back()); });
    if (chunk == m_chunks.end())
        return m_size;
    const MatchChunk& ranges = **chunk;
    const auto inside = std::partition_point(ranges.begin(), ranges.end(), before);
    return m_firstIndex[size_t(chunk - m_chunks.begin())] + size_t(inside - ranges.begin());
}

size_t MatchRanges::firstEndingAtOrAfter(int position) const {
    // Matches do not overlap, so their ends are sorted as their starts are.
    return partitionPoint([position](const MatchRange& r) { return r.end < position; });
}

size_t MatchRanges::firstStartingAtOrAfter(int position) const {
    return partitionPoint([position](const MatchRange& r) { return r.start < position; });
}

std::pair<size_t, size_t> MatchHighlights::touching(int from, int to) const {
    const size_t first = ranges.firstEndingAtOrAfter(from);
    // max keeps the range well formed: with from == to == 10, a match [10,10] ends at 10 and
    // starts at 10, so it is excluded unless to lies past its start.
    const size_t last = std::max(first, ranges.firstStartingAtOrAfter(to));
    return {first, last};
}
