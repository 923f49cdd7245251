#include "TextTransformer.h"

#include "Services/TextUtilities.h"
#include "Services/Whitespace.h"

#include <QCollator>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>
#include <vector>

namespace TextTransformer {

namespace {

using Whitespace::isSpaceOrTab;
using Whitespace::isSpaceTabOrLineBreak;

// Length of the code point at `i` (2 for a surrogate pair).
qsizetype codePointLength(QStringView s, qsizetype i) {
    return (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
}

// Runs between spaces, tabs and line breaks get their first code point upper-cased
// and the rest lower-cased; the separators stay as they are.
QString capitalized(QStringView text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (isSpaceTabOrLineBreak(text[i])) {
            out.append(text[i]);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && !isSpaceTabOrLineBreak(text[end]))
            ++end;
        const qsizetype first = codePointLength(text, i);
        out.append(text.mid(i, first).toString().toUpper());
        out.append(text.mid(i + first, end - i - first).toString().toLower());
        i = end;
    }
    return out;
}

// A lone CR, an empty line and an LF written one after the other read back as one
// CR LF: two lines would become one. Across each run of empty lines, the breaks that
// would merge are reordered as LF first and lone CR last, which no reading can join.
void separateMergingBreaks(const std::vector<QStringView>& lines, std::vector<QStringView>& breaks) {
    const auto merges = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (breaks[i] == u"\r" && breaks[i + 1] == u"\n")
                return true;
        return false;
    };
    const auto rank = [](QStringView b) { return b == u"\n" ? 0 : b == u"\r" ? 2 : 1; };
    size_t i = 0;
    while (i < lines.size()) {
        if (!lines[i].isEmpty()) {
            ++i;
            continue;
        }
        // Lines i..k-1 are empty: the breaks that meet across them are i-1 .. k-1.
        size_t k = i;
        while (k < lines.size() && lines[k].isEmpty())
            ++k;
        const size_t first = i > 0 ? i - 1 : 0;
        size_t last = k - 1;
        if (breaks[last].isEmpty() && last > 0)
            --last; // the end of a text without a final break is no break to move

        if (last > first && merges(first, last))
            std::stable_sort(breaks.begin() + qsizetype(first), breaks.begin() + qsizetype(last) + 1,
                             [&](QStringView a, QStringView b) { return rank(a) < rank(b); });
        i = k;
    }
}

} // namespace

QString sortLines(const QString& text, bool ascending) {
    auto lines = TextUtilities::splitLinesKeepingBreaks(text);
    // After a final line break there is no line left to sort: that break stays at the end.
    if (lines.size() > 1 && lines.last().text.isEmpty() && lines.last().lineBreak.isEmpty())
        lines.removeLast();
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = collator.compare(lines[a].text, lines[b].text);
        return ascending ? c < 0 : c > 0;
    });

    // The i-th line break stays the i-th line break, so CR LF, CR and the other
    // breaks all survive, and a text in one style keeps that style.
    std::vector<QStringView> breaks;
    std::vector<QStringView> sorted;
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(lines[order[i]].text);
        breaks.push_back(lines[qsizetype(i)].lineBreak);
    }
    separateMergingBreaks(sorted, breaks);

    QString out;
    out.reserve(text.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        out.append(sorted[i]);
        out.append(breaks[i]);
    }
    return out;
}

QStringList splitIntoWords(const QString& text) {
    static const QRegularExpression caseStep(QStringLiteral("([a-z])([A-Z])"));
    QString spaced = text;
    spaced.replace(caseStep, QStringLiteral("\\1 \\2"));
    spaced.replace(u'_', u' ');
    spaced.replace(u'-', u' ');

    QStringList words;
    const qsizetype n = spaced.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !isSpaceOrTab(spaced[i]))
            continue;
        if (i > start)
            words.append(spaced.mid(start, i - start));
        start = i + 1;
    }
    return words;
}

QString toCamelCase(const QString& text) {
    const QStringList words = splitIntoWords(text);
    if (words.isEmpty())
        return text;
    QString out = words.first().toLower();
    for (qsizetype i = 1; i < words.size(); ++i)
        out += capitalized(words[i]);
    return out;
}

QString toSnakeCase(const QString& text) {
    QStringList words = splitIntoWords(text);
    for (QString& w : words)
        w = w.toLower();
    return words.join(u'_');
}

QString toUpperCase(const QString& text) {
    return text.toUpper();
}

QString toLowerCase(const QString& text) {
    return text.toLower();
}

QString toTitleCase(const QString& text) {
    return capitalized(text);
}

QString apply(TextTransform transform, const QString& text) {
    switch (transform) {
    case TextTransform::upperCase:
        return toUpperCase(text);
    case TextTransform::lowerCase:
        return toLowerCase(text);
    case TextTransform::titleCase:
        return toTitleCase(text);
    case TextTransform::camelCase:
        return toCamelCase(text);
    case TextTransform::snakeCase:
        return toSnakeCase(text);
    }
    return text;
}

} // namespace TextTransformer
