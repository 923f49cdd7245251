#pragma once

#include "Services/TextUtilities.h"

#include <QStringView>

// The blank characters the formatters and transforms cut and trim at.
namespace Whitespace {

// Spaces and tabs: the tab and every Unicode space separator, not line breaks.
inline bool isSpaceOrTab(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

inline bool isSpaceTabOrLineBreak(QChar c) {
    return isSpaceOrTab(c) || TextUtilities::isLineBreak(c);
}

// `text` without the characters `blank` accepts at either end.
template <typename Predicate> QStringView trimmed(QStringView text, Predicate blank) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace Whitespace
