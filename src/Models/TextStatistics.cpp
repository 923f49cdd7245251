#include "TextStatistics.h"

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

// Calls `cluster(start, length)` for every grapheme cluster of `text`.
template <typename Fn> void forEachCluster(QStringView text, Fn cluster) {
    auto piece = [&](qsizetype from, qsizetype to) {
        if (to - from == 1) {
            cluster(from, 1);
            return;
        }
        bool simple = true;
        for (qsizetype i = from; i < to && simple; ++i)
            simple = text[i].unicode() < firstComplex;
        if (simple) { // only CR LF pairs join here
            for (qsizetype i = from; i < to; ++i) {
                const bool pair = text[i] == u'\r' && i + 1 < to && text[i + 1] == u'\n';
                cluster(i, pair ? 2 : 1);
                i += pair ? 1 : 0;
            }
            return;
        }
        const QStringView part = text.mid(from, to - from);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part.data(), int(part.size()));
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
            cluster(from + start, end - start);
            start = end;
        }
    };
    qsizetype from = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (isSafeSplit(text, i)) {
            piece(from, i);
            from = i;
        }
    }
    if (from < text.size())
        piece(from, text.size());
}

char32_t codePointAt(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

} // namespace

qsizetype lineBreakCount(QStringView text) {
    qsizetype breaks = 0;
    const qsizetype n = text.size();
    const QChar* data = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c > 0x0D && c != 0x85 && c != 0x2028 && c != 0x2029)
            continue;
        if (!isLineBreak(c))
            continue;
        ++breaks;
        if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            ++i;
    }
    return breaks;
}

qsizetype lineCount(QStringView text) {
    return lineBreakCount(text) + 1;
}

qsizetype characterCount(QStringView text) {
    qsizetype count = 0;
    forEachCluster(text, [&count](qsizetype, qsizetype) { ++count; });
    return count;
}

qsizetype wordCount(QStringView text) {
    qsizetype words = 0;
    bool inWord = false;
    forEachCluster(text, [&](qsizetype start, qsizetype) {
        const bool blank = isWhitespace(codePointAt(text, start));
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    });
    return words;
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
