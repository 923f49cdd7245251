#include "BracketMatching.h"

namespace BracketMatching {

QChar partner(QChar c) {
    switch (c.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u')':
        return u'(';
    case u']':
        return u'[';
    case u'}':
        return u'{';
    default:
        return QChar();
    }
}

namespace {

// Jumps from one partner to the next with the library's character search (far faster than a
// loop over every character) and counts the nested brackets only between two partners, so
// the walk never passes the match.
qsizetype forward(QStringView text, qsizetype from, QChar same, QChar other) {
    int depth = 1;
    while (true) {
        const qsizetype close = text.indexOf(other, from);
        if (close < 0)
            return -1;
        const QStringView between = text.sliced(from, close - from);
        for (qsizetype at = between.indexOf(same); at >= 0; at = between.indexOf(same, at + 1))
            ++depth;
        if (--depth == 0)
            return close;
        from = close + 1;
    }
}

qsizetype backward(QStringView text, qsizetype from, QChar same, QChar other) {
    // `from` is one past the last character to look at.
    int depth = 1;
    while (from > 0) {
        const qsizetype open = text.first(from).lastIndexOf(other);
        if (open < 0)
            return -1;
        const QStringView between = text.sliced(open + 1, from - open - 1);
        for (qsizetype at = between.lastIndexOf(same); at >= 0;
             at = at > 0 ? between.lastIndexOf(same, at - 1) : -1)
            ++depth;
        if (--depth == 0)
            return open;
        from = open;
    }
    return -1;
}
} // namespace

int matchingBracket(QStringView text, int caret, qsizetype* scanned) {
    if (scanned)
        *scanned = 0;
    if (caret <= 0 || caret > text.size())
        return -1;
    const QChar bracket = text[caret - 1];
    const QChar other = partner(bracket);
    if (other.isNull())
        return -1;
    const bool opener = bracket == u'(' || bracket == u'[' || bracket == u'{';
    if (opener) {
        const qsizetype match = forward(text, caret, bracket, other);
        if (scanned)
            *scanned = (match < 0 ? text.size() : match + 1) - caret;
        return int(match);
    }
    const qsizetype match = backward(text, caret - 1, bracket, other);
    if (scanned)
        *scanned = caret - 1 - (match < 0 ? 0 : match);
    return int(match);
}

} // namespace BracketMatching
