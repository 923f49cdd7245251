#include "PositionMap.h"

#include <algorithm>

namespace Find {

PositionMap PositionMap::build(QStringView text, const std::vector<LineBreakKind>& kinds,
                               const std::vector<qsizetype>& pieceBreaks) {
    PositionMap map;
    if (pieceBreaks.empty() && std::find(kinds.begin(), kinds.end(), LineBreakKind::crlf) == kinds.end())
        return map;
    qsizetype shift = 0;
    map.m_shift.push_back(0);
    auto add = [&](qsizetype at, bool piece) {
        map.m_breaks.push_back({at, at + shift, piece});
        shift += piece ? 1 : -1;
        map.m_shift.push_back(shift);
    };
    size_t nextPiece = 0;
    qsizetype i = 0;
    for (const LineBreakKind kind : kinds) {
        if (kind == LineBreakKind::piece) {
            // Not in the text: the list says where.
            if (nextPiece < pieceBreaks.size())
                add(pieceBreaks[nextPiece++], true);
            continue;
        }
        while (i < text.size() && LineBreakBridge::breakAt(text, i) == 0)
            ++i;
        if (i >= text.size())
            break;
        // The break list, not the characters, says whether "\r\n" is one break or two.
        if (kind == LineBreakKind::crlf)
            add(i, false);
        i += LineBreakBridge::breakText(kind).size();
    }
    return map;
}

std::pair<size_t, qsizetype> PositionMap::breaksUpTo(qsizetype textPosition) const {
    const auto k = std::upper_bound(m_breaks.begin(), m_breaks.end(), textPosition,
                                    [](qsizetype t, const OddBreak& b) { return t < b.text; });
    const size_t count = size_t(k - m_breaks.begin());
    return {count, m_shift[count]};
}

int PositionMap::documentStart(qsizetype textPosition) const {
    if (m_breaks.empty())
        return int(textPosition);
    auto [k, shift] = breaksUpTo(textPosition);
    // Breaks at the position or just before it: a CR LF counts only when wholly before.
    for (; k > 0 && m_breaks[k - 1].text >= textPosition - 1; --k) {
        const OddBreak& b = m_breaks[k - 1];
        if (b.piece)
            continue;
        if (b.text == textPosition - 1)
            return int(b.document); // between CR and LF: before the break
        shift += 1;
    }
    return int(textPosition + shift);
}

int PositionMap::documentEnd(qsizetype textPosition) const {
    if (m_breaks.empty())
        return int(textPosition);
    auto [k, shift] = breaksUpTo(textPosition);
    for (; k > 0 && m_breaks[k - 1].text >= textPosition - 1; --k) {
        const OddBreak& b = m_breaks[k - 1];
        if (!b.piece)
            shift += 1; // a CR LF not wholly before; between CR and LF: after the break
        else if (b.text == textPosition)
            shift -= 1; // the end of the piece before
    }
    return int(textPosition + shift);
}

qsizetype PositionMap::textPosition(int documentPosition) const {
    if (m_breaks.empty())
        return documentPosition;
    const auto k = std::lower_bound(m_breaks.begin(), m_breaks.end(), qsizetype(documentPosition),
                                    [](const OddBreak& b, qsizetype d) { return b.document < d; });
    return documentPosition - m_shift[size_t(k - m_breaks.begin())];
}

} // namespace Find
