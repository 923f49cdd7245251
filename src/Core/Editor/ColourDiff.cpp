/*
 * Finds where two span lists differ. It strips equal spans from the front as they are, then from
 * the back after shifting each old span by the length change, and covers whatever middle remains
 * in either list. For example, with an old length of 20 and a new one of 22, an old span at 10
 * matches a new one at 12.
 */
#include "ColourDiff.h"

#include <algorithm>

namespace ColourDiff {

Range changedRange(const HighlightSpans& before, qsizetype oldLength, const HighlightSpans& after,
                   qsizetype newLength) {
    const qsizetype delta = newLength - oldLength;
    const qsizetype nb = before.size();
    const qsizetype na = after.size();
    qsizetype front = 0;
    while (front < nb && front < na && before[front] == after[front])
        ++front;
    if (front == nb && front == na)
        return {};
    qsizetype back = 0; // spans equal at the end, once moved by the change in length
    while (back < nb - front && back < na - front) {
        HighlightSpan moved = before[nb - 1 - back];
        moved.start += delta;
        if (!(moved == after[na - 1 - back]))
            break;
        ++back;
    }
    qsizetype from = newLength;
    qsizetype to = 0;
    // When both middles are empty, from stays at newLength and to at 0; clamping then gives an
    // empty range at the end.
    if (front < na - back) {
        from = std::min(from, after[front].start);
        to = std::max(to, after[na - 1 - back].end());
    }
    if (front < nb - back) {
        from = std::min(from, before[front].start);
        to = std::max(to, before[nb - 1 - back].end() + delta);
    }
    from = std::clamp<qsizetype>(from, 0, newLength);
    to = std::clamp<qsizetype>(to, from, newLength);
    return {from, to};
}

} // namespace ColourDiff
