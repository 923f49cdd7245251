// The chunked match list behind the highlights: lookups across chunk boundaries.
#include "Core/Editor/MatchHighlights.h"

#include <gtest/gtest.h>

namespace {

// Four chunks, the second empty. The list is indexed by range, not by chunk, so index 3 is the
// first range of the third chunk.
MatchHighlights threeChunks() {
    // [0,1) [4,4) [6,8) | [10,12) | [20,20) [25,30)
    MatchHighlights h;
    h.ranges.append(std::make_shared<MatchChunk>(MatchChunk{{0, 1}, {4, 4}, {6, 8}}));
    h.ranges.append(std::make_shared<MatchChunk>(MatchChunk{}));
    h.ranges.append(std::make_shared<MatchChunk>(MatchChunk{{10, 12}}));
    h.ranges.append(std::make_shared<MatchChunk>(MatchChunk{{20, 20}, {25, 30}}));
    return h;
}

} // namespace

TEST(MatchRanges, findsTheRangesTouchingALineAcrossChunks) {
    const MatchHighlights h = threeChunks();
    // The empty chunk adds no index: there are six ranges in four chunks.
    ASSERT_EQ(h.ranges.size(), 6u);
    EXPECT_EQ(h.ranges.at(3), (MatchRange{10, 12}));
    EXPECT_EQ(h.ranges.at(5), (MatchRange{25, 30}));
    struct Case {
        const char* name;
        int from;
        int to;
        std::pair<size_t, size_t> expected;
    };
    // touching(from, to) gives the half-open index span of the ranges that meet from..to. Where
    // none do, both ends are the insertion point, as 13-19 gives 4-4. An empty range at from, like
    // 4-4 or 20-20, counts.
    const Case cases[] = {
        {"wholeText", 0, 40, {0, 6}},
        {"emptyMatchAtTheStart", 4, 5, {1, 2}},
        {"spansAChunkBoundary", 7, 11, {2, 4}},
        {"nothingBetween", 13, 19, {4, 4}},
        {"emptyMatchInTheLastChunk", 20, 21, {4, 5}},
        {"insideALongMatch", 26, 27, {5, 6}},
        {"afterEverything", 31, 40, {6, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(h.touching(c.from, c.to), c.expected) << c.name;
    // 6, the size, means no range starts at or after 31.
    EXPECT_EQ(h.ranges.firstStartingAtOrAfter(9), 3u);
    EXPECT_EQ(h.ranges.firstStartingAtOrAfter(31), 6u);
}
