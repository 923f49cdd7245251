#pragma once

#include <QColor>
#include <memory>
#include <utility>
#include <vector>

// A range of the text a search found, in document positions; start == end for a
// zero-length match.
struct MatchRange {
    int start = 0;
    int end = 0;
    friend bool operator==(const MatchRange&, const MatchRange&) = default;
};
using MatchChunk = std::vector<MatchRange>;

// Matches in text order, none overlapping another, kept in the chunks a search handed them
// over in: a chunk is filled where it was found and never copied again, so taking hundreds
// of thousands of matches costs the main thread next to nothing.
class MatchRanges {
public:
    void append(std::shared_ptr<const MatchChunk> chunk);
    void clear();

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const MatchRange& at(size_t index) const;

    // Index of the first match that ends at or after `position` (size() when none does).
    size_t firstEndingAtOrAfter(int position) const;
    // Index of the first match that starts at or after `position` (size() when none does).
    size_t firstStartingAtOrAfter(int position) const;

private:
    template <typename Before> size_t partitionPoint(Before before) const;

    std::vector<std::shared_ptr<const MatchChunk>> m_chunks;
    std::vector<size_t> m_firstIndex; // index of each chunk's first match
    size_t m_size = 0;
};

// Search matches painted behind the text of the visible lines.
struct MatchHighlights {
    MatchRanges ranges;
    QColor colour;
    // Ranges looked at while painting: the work of a paint follows the visible lines, not the
    // number of matches.
    mutable quint64 visited = 0;

    // Indexes [first, last) of the ranges that touch the positions [from, to).
    std::pair<size_t, size_t> touching(int from, int to) const;
};
