#include "TextStatistics.h"

#include <algorithm>

#include <QTextBoundaryFinder>

namespace TextStatistics {

namespace {

bool isLineBreak(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Below U+0300 every code unit is a grapheme cluster of its own, except CR before LF:
// nothing there extends, prepends or joins. Where two such units meet, the clusters on
// either side are independent, so the text can be split there and only the pieces with
// other characters need the full segmentation rules.
constexpr char16_t firstComplex = 0x300;

bool isSafeSplit(QStringView text, qsizetype i) {
    const char16_t before = text[i - 1].unicode();
    const char16_t after = text[i].unicode();
    return before < firstComplex && after < firstComplex && !(before == u'\r' && after == u'\n');
}

bool isWhitespace(char32_t codePoint) {
    return QChar::isSpace(codePoint) || isLineBreak(char16_t(codePoint < 0x10000 ? codePoint : 0));
}

char32_t codePointAt(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

bool isLatinWhitespace(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0;
}

// Characters and words in one pass. Runs of units below U+0300 are counted inline; only
// the pieces around other characters go through the full segmentation rules.
struct ClusterCounter {
    qsizetype characters = 0;
    qsizetype words = 0;
    bool inWord = false;

    void cluster(bool blank) {
        ++characters;
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }

    void complexPiece(QStringView piece);
    void run(QStringView text);
};

void ClusterCounter::complexPiece(QStringView piece) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece.data(), int(piece.size()));
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        cluster(isWhitespace(codePointAt(piece, start)));
        start = end;
    }
}

void ClusterCounter::run(QStringView text) {
    const qsizetype n = text.size();
    const QChar* data = text.data();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = data[i].unicode();
        const char16_t next = i + 1 < n ? data[i + 1].unicode() : 0;
        if (c < firstComplex && next < firstComplex) {
            if (c == u'\r' && next == u'\n') {
                cluster(true);
                i += 2;
            } else {
                cluster(isLatinWhitespace(c));
                ++i;
            }
            continue;
        }
        // A piece that needs the full rules: from here to the next place where two simple
        // units meet (the clusters on either side of it are independent).
        qsizetype j = i + 1;
        while (j < n && !isSafeSplit(text, j))
            ++j;
        complexPiece(text.mid(i, j - i));
        i = j;
    }
}

} // namespace

qsizetype skipLineFeedRuns(QStringView text, qsizetype from, qsizetype* lineFeeds) {
    constexpr qsizetype run = lineFeedRun;
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = std::max<qsizetype>(from, 0);
    for (; i + run <= n; i += run) {
        // Without branches, so that the compiler tests many units at once.
        unsigned feeds = 0;
        unsigned others = 0;
        for (qsizetype k = 0; k < run; ++k) {
            const char16_t c = data[i + k];
            feeds += c == u'\n';
            others |= unsigned(char16_t(c - 0x0B) <= 2) | unsigned(c >= 0x85);
        }
        if (others)
            break;
        *lineFeeds += feeds;
    }
    return std::min(i, n);
}

qsizetype lineBreakCount(QStringView text) {
    qsizetype breaks = 0;
    const qsizetype n = text.size();
    const QChar* data = text.data();
    visitUnitsNearBreaks(text, &breaks, [&](qsizetype i) -> qsizetype {
        const char16_t c = data[i].unicode();
        if (c > 0x0D && c != 0x85 && c != 0x2028 && c != 0x2029)
            return i + 1;
        if (!isLineBreak(c))
            return i + 1;
        ++breaks;
        return c == u'\r' && i + 1 < n && data[i + 1] == u'\n' ? i + 2 : i + 1;
    });
    return breaks;
}

qsizetype lineCount(QStringView text) {
    return lineBreakCount(text) + 1;
}

qsizetype characterCount(QStringView text) {
    return charactersAndWords(text).characters;
}

qsizetype wordCount(QStringView text) {
    return charactersAndWords(text).words;
}

CharactersAndWords charactersAndWords(QStringView text) {
    ClusterCounter counter;
    counter.run(text);
    return {counter.characters, counter.words};
}

std::optional<LineEnding> firstLineEnding(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n')
            return LineEnding::lf;
        if (c == u'\r')
            return i + 1 < text.size() && text[i + 1] == u'\n' ? LineEnding::crlf : LineEnding::cr;
        if (isLineBreak(c))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace TextStatistics
