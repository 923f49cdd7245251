#pragma once

#include "Core/Syntax/HighlightSpan.h"

#include <QString>

// Colouring results written as one mark per UTF-16 unit, so a test lines the
// marks up under its text:
//   "// let x = 1"
//   "///kkk////n"   (comment /, keyword k, number n, base text blank)
namespace rolemarks {

inline char mark(HighlightRole role) {
    switch (role) {
    case HighlightRole::text:
        return ' ';
    case HighlightRole::comment:
        return '/';
    case HighlightRole::string:
        return 's';
    case HighlightRole::number:
        return 'n';
    case HighlightRole::keyword:
        return 'k';
    case HighlightRole::type:
        return 't';
    case HighlightRole::function:
        return 'f';
    case HighlightRole::attribute:
        return 'a';
    case HighlightRole::operatorSymbol:
        return 'o';
    case HighlightRole::variable:
        return 'v';
    }
    return '?';
}

inline QString marks(const HighlightSpans& spans, qsizetype length) {
    QString out(length, u' ');
    for (const HighlightSpan& span : spans)
        for (qsizetype i = span.start; i < span.end() && i < length; ++i)
            out[i] = QLatin1Char(mark(span.role));
    // Trailing base text is left out so expectations need no trailing blanks.
    while (!out.isEmpty() && out.back() == u' ')
        out.chop(1);
    return out;
}

} // namespace rolemarks
