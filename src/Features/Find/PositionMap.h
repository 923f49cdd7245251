#pragma once

#include "Core/Editor/LineBreakBridge.h"

#include <QStringView>
#include <vector>

namespace Find {

// Positions in the user's text against positions in the editor's document, which keeps
// every line break as one separator: only a CR LF break is longer in the text than there.
class PositionMap {
public:
    PositionMap() = default; // no CR LF break: both kinds of position are the same
    // `kinds` holds the kind of every break of `text`, in order (the editor's break list).
    static PositionMap build(QStringView text, const std::vector<LineBreakKind>& kinds);

    // The document position of a text position. One that falls between the CR and the LF of
    // a break moves before the break as a start, after it as an end, so a match never
    // splits a break.
    int documentStart(qsizetype textPosition) const;
    int documentEnd(qsizetype textPosition) const;
    qsizetype textPosition(int documentPosition) const;

private:
    std::vector<qsizetype> m_crlf; // text position of the CR of every CR LF break
};

} // namespace Find
