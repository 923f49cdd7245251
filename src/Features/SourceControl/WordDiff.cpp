/*
 * Splits both lines into runs of word and non-word characters and gives each distinct token an
 * integer, so equal tokens compare as equal numbers. It then fills a longest-common-subsequence
 * length table and walks back through it to get the positions of the common tokens in the old
 * list. diff turns those positions into segments for each line: tokens outside the common
 * subsequence are removed or added, and the rest are the same. The table size is checked against
 * maxTableCells before it is built, and a pair that is too large gives an empty result.
 */
#include "WordDiff.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace WordDiff {

namespace {

bool isWordCharacter(char32_t c) {
    return c == U'_' || QChar::isLetterOrNumber(c);
}

// Tokens numbered so that equal texts get equal numbers; the table then compares integers.
struct NumberedTokens {
    std::vector<int> a;
    std::vector<int> b;
};

NumberedTokens numbered(const QStringList& a, const QStringList& b) {
    QHash<QString, int> numbers;
    // Numbers are handed out in first-seen order from one map shared by both lists. For example, a
    // = ["x", " ", "y"] and b = ["y"] give a = 0, 1, 2 and b = 2.
    auto number = [&numbers](const QString& token) {
        auto it = numbers.constFind(token);
        if (it != numbers.constEnd())
            return *it;
        const int n = int(numbers.size());
        numbers.insert(token, n);
        return n;
    };
    NumberedTokens result;
    result.a.reserve(a.size());
    result.b.reserve(b.size());
    for (const QString& t : a)
        result.a.push_back(number(t));
    for (const QString& t : b)
        result.b.push_back(number(t));
    return result;
}

// Positions in `a` of the common subsequence, in order.
std::vector<qsizetype> commonPositions(const std::vector<int>& a, const std::vector<int>& b) {
    const size_t n = a.size();
    const size_t m = b.size();
    if (n == 0 || m == 0)
        return {};
    const size_t width = m + 1;
    // table[i * width + j] holds the common length of the first i tokens of a and the first j of
    // b. Row 0 and column 0 stay 0, and the table holds (n + 1) * (m + 1) ints.
    std::vector<int> table((n + 1) * width, 0);
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            table[i * width + j] = a[i - 1] == b[j - 1]
                                       ? table[(i - 1) * width + j - 1] + 1
                                       : std::max(table[(i - 1) * width + j], table[i * width + j - 1]);
        }
    }
    std::vector<qsizetype> taken;
    size_t i = n;
    size_t j = m;
    // Walks back from the bottom-right corner. A match is taken; otherwise it steps up when the
    // cell above is at least the cell to the left, so ties give up tokens of a first.
    while (i > 0 && j > 0) {
        if (a[i - 1] == b[j - 1]) {
            taken.push_back(qsizetype(i - 1));
            --i;
            --j;
        } else if (table[(i - 1) * width + j] >= table[i * width + j - 1]) {
            --i;
        } else {
            --j;
        }
    }
    // Positions are collected from the end, so they are reversed into line order.
    std::reverse(taken.begin(), taken.end());
    return taken;
}

// Computed in 64 bits so the product of two large sizes cannot overflow. For example, 1999 tokens
// each give 4,000,000 cells, which is still compared.
qint64 tableCells(qsizetype a, qsizetype b) {
    return (qint64(a) + 1) * (qint64(b) + 1);
}

} // namespace

QStringList tokenize(QStringView line) {
    // Walk characters as a reader sees them (grapheme clusters): a letter with a combining
    // accent, or an emoji sequence, is never cut apart. A cluster is a word character when
    // its first code point is one.
    QStringList tokens;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, line.data(), line.size());
    qsizetype start = 0;
    bool startIsWord = false;
    for (qsizetype here = 0; here < line.size();) {
        qsizetype next = clusters.toNextBoundary();
        // When there is no boundary past here, the rest of the line is treated as one cluster, so
        // the loop always ends.
        if (next <= here)
            next = line.size();
        char32_t c = line[here].unicode();
        // A character above the basic plane arrives as a surrogate pair and is joined before it is
        // classified.
        if (QChar::isHighSurrogate(c) && here + 1 < line.size() && line[here + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(line[here], line[here + 1]);
        const bool word = isWordCharacter(c);
        // A token ends where the kind changes, so "foo, bar" gives "foo", ", " and "bar". An empty
        // line gives no tokens.
        if (here == 0) {
            startIsWord = word;
        } else if (word != startIsWord) {
            tokens.append(line.mid(start, here - start).toString());
            start = here;
            startIsWord = word;
        }
        here = next;
    }
    if (start < line.size())
        tokens.append(line.mid(start).toString());
    return tokens;
}

QStringList longestCommonSubsequence(const QStringList& a, const QStringList& b) {
    const NumberedTokens tokens = numbered(a, b);
    QStringList common;
    for (qsizetype i : commonPositions(tokens.a, tokens.b))
        common.append(a[i]);
    return common;
}

Result diff(QStringView oldLine, QStringView newLine) {
    const QStringList a = tokenize(oldLine);
    const QStringList b = tokenize(newLine);
    if (tableCells(a.size(), b.size()) > maxTableCells)
        return {};
    const NumberedTokens tokens = numbered(a, b);
    const std::vector<qsizetype> common = commonPositions(tokens.a, tokens.b);

    Result result;
    qsizetype i = 0;
    qsizetype j = 0;
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // For each common token, old tokens are marked removed until one with the same number appears,
    // and new tokens added likewise. For example, "a b" against "a c" gives b removed and c added.
    for (qsizetype position : common) {
        const int t = tokens.a[position];
        while (i < n && tokens.a[i] != t)
            result.oldSegments.append(Segment{SegmentKind::removed, a[i++]});
        while (j < m && tokens.b[j] != t)
            result.newSegments.append(Segment{SegmentKind::added, b[j++]});
        if (i < n)
            result.oldSegments.append(Segment{SegmentKind::same, a[i++]});
        if (j < m)
            result.newSegments.append(Segment{SegmentKind::same, b[j++]});
    }
    // Tokens after the last common one are unmatched on both sides.
    while (i < n)
        result.oldSegments.append(Segment{SegmentKind::removed, a[i++]});
    while (j < m)
        result.newSegments.append(Segment{SegmentKind::added, b[j++]});
    return result;
}

} // namespace WordDiff
