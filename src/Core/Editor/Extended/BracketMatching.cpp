#include "BracketMatching.h"

namespace BracketMatching {

namespace {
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
} // namespace

int matchingBracket(QStringView text, int caret) {
    if (caret <= 0 || caret > text.size())
        return -1;
    const QChar bracket = text[caret - 1];
    const QChar other = partner(bracket);
    if (other.isNull())
        return -1;
    const bool opener = bracket == u'(' || bracket == u'[' || bracket == u'{';
    int depth = 1;
    if (opener) {
        for (qsizetype i = caret; i < text.size(); ++i) {
            if (text[i] == bracket)
                ++depth;
            else if (text[i] == other && --depth == 0)
                return int(i);
        }
    } else {
        for (qsizetype i = caret - 2; i >= 0; --i) {
            if (text[i] == bracket)
                ++depth;
            else if (text[i] == other && --depth == 0)
                return int(i);
        }
    }
    return -1;
}

} // namespace BracketMatching
