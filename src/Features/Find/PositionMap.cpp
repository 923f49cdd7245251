#include "PositionMap.h"

#include <algorithm>

namespace Find {

PositionMap PositionMap::build(QStringView text, const std::vector<LineBreakKind>& kinds) {
    PositionMap map;
    if (std::find(kinds.begin(), kinds.end(), LineBreakKind::crlf) == kinds.end())
        return map;
    size_t next = 0;
    for (qsizetype i = 0; i < text.size() && next < kinds.size();) {
        if (LineBreakBridge::breakAt(text, i) == 0) {
            ++i;
            continue;
        }
        // The break list, not the characters, says whether "\r\n" is one break or two.
        const LineBreakKind kind = kinds[next++];
        if (kind == LineBreakKind::crlf)
            map.m_crlf.push_back(i);
        i += LineBreakBridge::breakText(kind).size();
    }
    return map;
}

int PositionMap::documentStart(qsizetype textPosition) const {
    // Breaks wholly before the position, each one character shorter in the document.
    const auto before = std::upper_bound(m_crlf.begin(), m_crlf.end(), textPosition - 2);
    const qsizetype count = before - m_crlf.begin();
    const bool inside = before != m_crlf.end() && *before == textPosition - 1;
    return int(textPosition - count - (inside ? 1 : 0));
}

int PositionMap::documentEnd(qsizetype textPosition) const {
    const auto before = std::upper_bound(m_crlf.begin(), m_crlf.end(), textPosition - 2);
    return int(textPosition - (before - m_crlf.begin()));
}

qsizetype PositionMap::textPosition(int documentPosition) const {
    // The i-th CR LF break stands at document position m_crlf[i] - i.
    qsizetype low = 0;
    qsizetype high = qsizetype(m_crlf.size());
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (m_crlf[size_t(mid)] - mid < documentPosition)
            low = mid + 1;
        else
            high = mid;
    }
    return documentPosition + low;
}

} // namespace Find
