// Caseless matching by full case folding, with match ranges in the searched text's units.
#include "Services/CaseFolding.h"

#include <gtest/gtest.h>

// Each case folds the query once and searches the unfolded text, so start and length count the
// text's own UTF-16 units. For example, "STRASSE" in "die Straße" starts at unit 4 and spans the
// six units of "Straße", although their folding has seven.
TEST(CaseFolding, matchesAcrossFoldingsThatChangeLengthAndGivesTheRangeInTheText) {
    struct Case {
        const char* what;
        QString text;
        QString query;
        // -1 means no match, and then the length is not checked.
        qsizetype start; // -1: no match
        qsizetype length;
    };
    const Case cases[] = {
        {"ß finds SS", "STRASSE", u"straße"_qs, 0, 7},
        {"SS finds ß", u"die Straße"_qs, "STRASSE", 4, 6},
        {"capital sharp s", u"GROẞ"_qs, "gross", 0, 4},
        {"capital sharp s as query", "gross", u"GROẞ"_qs, 0, 5},
        {"ß against ẞ", u"ẞ"_qs, u"ß"_qs, 0, 1},
        {"İ finds i with a combining dot", u"i\u0307stanbul"_qs, u"İstanbul"_qs, 0, 9},
        {"i with a combining dot finds İ", u"xİstanbul"_qs, u"i\u0307stanbul"_qs, 1, 8},
        {"ǅ, Ǆ and ǆ are one letter", u"Ǆemal ǅ ǆ"_qs, u"ǆ"_qs, 0, 1},
        {"title case against lower case", u"ǆ"_qs, u"ǅ"_qs, 0, 1},
        {"Kelvin sign finds k", u"273 \u212A"_qs, "k", 4, 1},
        {"k finds the Kelvin sign", "ok", u"\u212A"_qs, 1, 1},
        {"ligature ﬁ finds fi", u"ﬁle"_qs, "FILE", 0, 3},
        {"range after an expansion", u"ßß-Abc"_qs, "abc", 3, 3},
        {"range after a supplementary letter", u"\U00010400x"_qs, u"\U00010428X"_qs, 0, 3},
        {"half of ß is not a match", u"ß"_qs, "s", -1, 0},
        {"a query running into half of ß", u"straße"_qs, "stras", -1, 0},
        {"a later whole match after a half one", u"ß s"_qs, "s", 2, 1},
        {"plain miss", "abc", "abd", -1, 0},
    };
    for (const Case& c : cases) {
        const CaseFolding::Match m = CaseFolding::find(c.text, CaseFolding::fold(c.query));
        EXPECT_EQ(m.start, c.start) << c.what;
        if (c.start >= 0) {
            EXPECT_EQ(m.length, c.length) << c.what;
            // Folding the matched slice must give back exactly the folded query, so the range has
            // to cover whole source characters.
            EXPECT_EQ(CaseFolding::fold(c.text.mid(m.start, m.length)), CaseFolding::fold(c.query)) << c.what;
        }
        // contains takes the query unfolded and must agree with find on whether there is any
        // match.
        EXPECT_EQ(CaseFolding::contains(c.text, c.query), c.start >= 0) << c.what;
    }
}

TEST(CaseFolding, foldRecordsWhereEachUnitCameFrom) {
    QList<qsizetype> origin;
    // origin gives, for each folded unit, the source unit it came from: A is unit 0, ß at 1
    // becomes "ss", İ at 2 becomes "i" and a combining dot, and K at 3 becomes "k", hence {0, 1,
    // 1, 2, 2, 3}.
    EXPECT_EQ(CaseFolding::fold(u"AßİK"_qs, &origin), u"assi\u0307k"_qs);
    EXPECT_EQ(origin, (QList<qsizetype>{0, 1, 1, 2, 2, 3}));
}
