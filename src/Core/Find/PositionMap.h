#pragma once

#include "Core/Editor/LineBreakBridge.h"

#include <QStringView>
#include <utility>
#include <vector>

namespace Find {

// Positions in the user's text against positions in the editor's document, which keeps
// every line break as one separator: a CR LF break is longer in the text than there, and
// the separator between two pieces of a long line is not in the text at all.
class PositionMap {
public:
    PositionMap() = default; // no CR LF break, no pieces: both kinds of position are the same
    // `kinds` holds the kind of every break of `text`, in order (the editor's break list);
    // `pieceBreaks` the text positions of its piece separators, in order.
    static PositionMap build(QStringView text, const std::vector<LineBreakKind>& kinds,
                             const std::vector<qsizetype>& pieceBreaks = {});

    // The document position of a text position. One that falls between the CR and the LF of
    // a break moves before the break as a start, after it as an end, so a match never
    // splits a break. One where two pieces meet is the next piece's start as a start, the
    // previous piece's end as an end.
    int documentStart(qsizetype textPosition) const;
    int documentEnd(qsizetype textPosition) const;
    qsizetype textPosition(int documentPosition) const;

private:
    struct OddBreak {
        qsizetype text; // of the CR, or where the pieces meet
        qsizetype document;
        bool piece;
    };
    std::vector<OddBreak> m_breaks; // in order
    std::vector<qsizetype> m_shift; // document minus text position after the first i breaks
    // How many breaks stand at or before a text position, and the shift after them.
    std::pair<size_t, qsizetype> breaksUpTo(qsizetype textPosition) const;
};

} // namespace Find
