/*
 * Folds text for caseless matching, one character at a time: ASCII takes a fast path, characters
 * in a sorted table fold to several code points, and every other character goes through Qt's
 * single-character folding. fold() can also record, for each unit it writes, the index of the
 * source character it came from. find() uses that record to reject matches that begin or end
 * inside one character's folding, and to map a match back to the original text's units.
 */
#include "CaseFolding.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <iterator>

namespace {

// The characters whose full folding is more than one character (status F); every other
// character folds as QChar::toCaseFolded does (statuses C and S).
struct Expansion {
    // The key that expansionOf() searches by with lower_bound, so the table below must stay in
    // ascending order of it.
    char32_t from;
    std::array<char32_t, 3> to; // unused places are 0
};

constexpr Expansion expansions[] = {
    {0x00DF, {0x0073, 0x0073}},         {0x0130, {0x0069, 0x0307}},
    {0x0149, {0x02BC, 0x006E}},         {0x01F0, {0x006A, 0x030C}},
    {0x0390, {0x03B9, 0x0308, 0x0301}}, {0x03B0, {0x03C5, 0x0308, 0x0301}},
    {0x0587, {0x0565, 0x0582}},         {0x1E96, {0x0068, 0x0331}},
    {0x1E97, {0x0074, 0x0308}},         {0x1E98, {0x0077, 0x030A}},
    {0x1E99, {0x0079, 0x030A}},         {0x1E9A, {0x0061, 0x02BE}},
    {0x1E9E, {0x0073, 0x0073}},         {0x1F50, {0x03C5, 0x0313}},
    {0x1F52, {0x03C5, 0x0313, 0x0300}}, {0x1F54, {0x03C5, 0x0313, 0x0301}},
    {0x1F56, {0x03C5, 0x0313, 0x0342}}, {0x1F80, {0x1F00, 0x03B9}},
    {0x1F81, {0x1F01, 0x03B9}},         {0x1F82, {0x1F02, 0x03B9}},
    {0x1F83, {0x1F03, 0x03B9}},         {0x1F84, {0x1F04, 0x03B9}},
    {0x1F85, {0x1F05, 0x03B9}},         {0x1F86, {0x1F06, 0x03B9}},
    {0x1F87, {0x1F07, 0x03B9}},         {0x1F88, {0x1F00, 0x03B9}},
    {0x1F89, {0x1F01, 0x03B9}},         {0x1F8A, {0x1F02, 0x03B9}},
    {0x1F8B, {0x1F03, 0x03B9}},         {0x1F8C, {0x1F04, 0x03B9}},
    {0x1F8D, {0x1F05, 0x03B9}},         {0x1F8E, {0x1F06, 0x03B9}},
    {0x1F8F, {0x1F07, 0x03B9}},         {0x1F90, {0x1F20, 0x03B9}},
    {0x1F91, {0x1F21, 0x03B9}},         {0x1F92, {0x1F22, 0x03B9}},
    {0x1F93, {0x1F23, 0x03B9}},         {0x1F94, {0x1F24, 0x03B9}},
    {0x1F95, {0x1F25, 0x03B9}},         {0x1F96, {0x1F26, 0x03B9}},
    {0x1F97, {0x1F27, 0x03B9}},         {0x1F98, {0x1F20, 0x03B9}},
    {0x1F99, {0x1F21, 0x03B9}},         {0x1F9A, {0x1F22, 0x03B9}},
    {0x1F9B, {0x1F23, 0x03B9}},         {0x1F9C, {0x1F24, 0x03B9}},
    {0x1F9D, {0x1F25, 0x03B9}},         {0x1F9E, {0x1F26, 0x03B9}},
    {0x1F9F, {0x1F27, 0x03B9}},         {0x1FA0, {0x1F60, 0x03B9}},
    {0x1FA1, {0x1F61, 0x03B9}},         {0x1FA2, {0x1F62, 0x03B9}},
    {0x1FA3, {0x1F63, 0x03B9}},         {0x1FA4, {0x1F64, 0x03B9}},
    {0x1FA5, {0x1F65, 0x03B9}},         {0x1FA6, {0x1F66, 0x03B9}},
    {0x1FA7, {0x1F67, 0x03B9}},         {0x1FA8, {0x1F60, 0x03B9}},
    {0x1FA9, {0x1F61, 0x03B9}},         {0x1FAA, {0x1F62, 0x03B9}},
    {0x1FAB, {0x1F63, 0x03B9}},         {0x1FAC, {0x1F64, 0x03B9}},
    {0x1FAD, {0x1F65, 0x03B9}},         {0x1FAE, {0x1F66, 0x03B9}},
    {0x1FAF, {0x1F67, 0x03B9}},         {0x1FB2, {0x1F70, 0x03B9}},
    {0x1FB3, {0x03B1, 0x03B9}},         {0x1FB4, {0x03AC, 0x03B9}},
    {0x1FB6, {0x03B1, 0x0342}},         {0x1FB7, {0x03B1, 0x0342, 0x03B9}},
    {0x1FBC, {0x03B1, 0x03B9}},         {0x1FC2, {0x1F74, 0x03B9}},
    {0x1FC3, {0x03B7, 0x03B9}},         {0x1FC4, {0x03AE, 0x03B9}},
    {0x1FC6, {0x03B7, 0x0342}},         {0x1FC7, {0x03B7, 0x0342, 0x03B9}},
    {0x1FCC, {0x03B7, 0x03B9}},         {0x1FD2, {0x03B9, 0x0308, 0x0300}},
    {0x1FD3, {0x03B9, 0x0308, 0x0301}}, {0x1FD6, {0x03B9, 0x0342}},
    {0x1FD7, {0x03B9, 0x0308, 0x0342}}, {0x1FE2, {0x03C5, 0x0308, 0x0300}},
    {0x1FE3, {0x03C5, 0x0308, 0x0301}}, {0x1FE4, {0x03C1, 0x0313}},
    {0x1FE6, {0x03C5, 0x0342}},         {0x1FE7, {0x03C5, 0x0308, 0x0342}},
    {0x1FF2, {0x1F7C, 0x03B9}},         {0x1FF3, {0x03C9, 0x03B9}},
    {0x1FF4, {0x03CE, 0x03B9}},         {0x1FF6, {0x03C9, 0x0342}},
    {0x1FF7, {0x03C9, 0x0342, 0x03B9}}, {0x1FFC, {0x03C9, 0x03B9}},
    {0xFB00, {0x0066, 0x0066}},         {0xFB01, {0x0066, 0x0069}},
    {0xFB02, {0x0066, 0x006C}},         {0xFB03, {0x0066, 0x0066, 0x0069}},
    {0xFB04, {0x0066, 0x0066, 0x006C}}, {0xFB05, {0x0073, 0x0074}},
    {0xFB06, {0x0073, 0x0074}},         {0xFB13, {0x0574, 0x0576}},
    {0xFB14, {0x0574, 0x0565}},         {0xFB15, {0x0574, 0x056B}},
    {0xFB16, {0x057E, 0x0576}},         {0xFB17, {0x0574, 0x056D}},
};

// A binary search over the table; the early return skips the search for every character below the
// table's first key.
const Expansion* expansionOf(char32_t c) {
    // Sorted by code point; all lie at or above U+00DF.
    if (c < 0xDF)
        return nullptr;
    const auto* end = std::end(expansions);
    const auto* it = std::lower_bound(std::begin(expansions), end, c,
                                      [](const Expansion& e, char32_t v) { return e.from < v; });
    // lower_bound gives the first entry not below c, which is a hit only when its key equals c.
    return it != end && it->from == c ? it : nullptr;
}

void appendCodePoint(QString& out, char32_t c) {
    // Code points above U+FFFF take two UTF-16 units, so one folded character may add two units to
    // the output.
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

// True when folded position i does not fall inside the units of one source character: at either
// end, or where the origin index changes. With origin [0, 1, 1, 2], positions 0, 1, 3 and 4 are
// boundaries and 2 is not.
bool atBoundary(const QList<qsizetype>& origin, qsizetype i) {
    return i == 0 || i == origin.size() || origin[i] != origin[i - 1];
}

} // namespace

namespace CaseFolding {

int foldCharacter(char32_t c, char32_t out[3]) {
    // ASCII folds to itself except A to Z, which move up by 32 ('A' 0x41 becomes 'a' 0x61),
    // without consulting the table or Qt.
    if (c < 0x80) {
        out[0] = c >= 'A' && c <= 'Z' ? c + 32 : c;
        return 1;
    }
    if (const Expansion* e = expansionOf(c)) {
        int count = 0;
        // Zero places are skipped, so count is the number of real parts, two or three for the
        // entries shown.
        for (char32_t part : e->to) {
            if (part != 0)
                out[count++] = part;
        }
        return count;
    }
    out[0] = QChar::toCaseFolded(c);
    return 1;
}

QString fold(QStringView text, QList<qsizetype>* origin) {
    QString out;
    out.reserve(text.size());
    if (origin) {
        origin->clear();
        origin->reserve(text.size());
    }
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        // A valid surrogate pair is read as one code point of width 2, and an unpaired surrogate
        // is taken alone as one unit.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        const qsizetype before = out.size();
        if (c < 0x80) {
            out.append(QChar(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c)));
        } else if (const Expansion* e = expansionOf(c)) {
            for (char32_t part : e->to) {
                if (part != 0)
                    appendCodePoint(out, part);
            }
        } else {
            appendCodePoint(out, QChar::toCaseFolded(c));
        }
        // Every unit just written records i, the first unit of its source character, so both units
        // of a surrogate pair map to where that pair starts.
        if (origin) {
            for (qsizetype k = before; k < out.size(); ++k)
                origin->append(i);
        }
        i += width;
    }
    return out;
}

Match find(QStringView text, QStringView foldedQuery) {
    if (foldedQuery.isEmpty())
        return {0, 0};
    QList<qsizetype> origin;
    const QString folded = fold(text, &origin);
    // Every occurrence is tried, one unit further each time, because an earlier hit may be
    // rejected for splitting a character's folding while a later one is whole.
    for (qsizetype at = folded.indexOf(foldedQuery); at >= 0; at = folded.indexOf(foldedQuery, at + 1)) {
        const qsizetype end = at + foldedQuery.size();
        if (!atBoundary(origin, at) || !atBoundary(origin, end))
            continue;
        const qsizetype start = origin[at];
        // A match that reaches the end of the folded text ends at text's end; otherwise the next
        // unit's origin is the exclusive end. With origin [0, 1, 1, 2] and a match over folded
        // 1..3, start is 1 and stop is origin[3] = 2, so the length is 1.
        const qsizetype stop = end == origin.size() ? text.size() : origin[end];
        return {start, stop - start};
    }
    return {};
}

bool contains(QStringView text, QStringView query) {
    return find(text, fold(query)).found();
}

} // namespace CaseFolding
