// The matcher as a pure function: what it finds, where a search goes on after a match, and
// what a replacement becomes.
#include "Core/Find/FindMatcher.h"
#include "Core/Find/PositionMap.h"
#include "Features/Find/FindSearch.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Find;

namespace {

// Every match as "start-end", the way a search walks the text.
QStringList allMatches(const QString& text, const Query& query) {
    // Walks as a search does: next finds the first match at or after from, and resumeAfter gives
    // where the next try starts. The guard ends a loop that would not advance, and from may equal
    // text.size() so an empty match at the very end is still found.
    const Matcher matcher(query);
    QStringList out;
    qsizetype from = 0;
    for (int guard = 0; guard < 1000 && from <= text.size(); ++guard) {
        const auto match = matcher.next(text, from);
        if (!match)
            break;
        out << QStringLiteral("%1-%2").arg(match->start).arg(match->end);
        // For "a*" on "baa" this gives 0-0, then the run 1-3 from 1, then the empty match 3-3 at
        // the end. Resuming at a match's end alone would give 0-0 forever.
        from = Matcher::resumeAfter(text, *match);
    }
    return out;
}

} // namespace

TEST(FindMatcher, findsWhatTheQueryAsksFor) {
    // A Query is written here as the pattern, then whether it is a regular expression, then
    // whether case counts; both are false when left out.
    struct Case {
        const char* name;
        QString text;
        Query query;
        QStringList expected;
    };
    // Worked cases: "aa" in "aaaa" resumes at 2, so 1-3 is never reported. U+10400 is two UTF-16
    // units, so each of its matches is three long. "$" matches before a CR LF pair. "x*" on "\r\n"
    // finds 0-0 and 2-2 but never 1-1. An empty pattern, regex or literal, finds nothing.
    const Case cases[] = {
        {"literal_ignoresCaseByDefault", "Foo foo FOO", {"foo"}, {"0-3", "4-7", "8-11"}},
        {"literal_caseSensitive", "Foo foo FOO", {"foo", false, true}, {"4-7"}},
        {"literal_regexCharactersAreLiteral", "a.c abc a.c", {"a.c"}, {"0-3", "8-11"}},
        {"literal_overlapsAreNotCounted", "aaaa", {"aa"}, {"0-2", "2-4"}},
        {"literal_nonBmpCaseFolding", "\U00010400x \U00010428x", {"\U00010428x"}, {"0-3", "4-7"}},
        {"regex_wordBoundaryAndClass", "val value eval valid", {"\\bval\\w*", true}, {"0-3", "4-9", "15-20"}},
        {"regex_caseInsensitive", "Val VAL", {"val", true}, {"0-3", "4-7"}},
        {"regex_caseSensitive", "Val VAL val", {"val", true, true}, {"8-11"}},
        {"regex_unicodeWordCharacters", "ça été", {"\\w+", true}, {"0-2", "3-6"}},
        {"regex_dotStopsAtEveryBreak", "ab\u2028cd\r\nef", {"b.", true}, {}},
        {"regex_dollarBeforeCrLf", "ab\r\ncd", {"b$", true}, {"1-2"}},
        {"regex_multilineAnchors", "one\ntwo\r\nthree", {"^t\\w+$", true}, {"4-7", "9-14"}},
        {"zeroLength_caretAtEveryLine", "a\nb\r\nc", {"^", true}, {"0-0", "2-2", "5-5"}},
        {"zeroLength_starFindsEmptyAndRuns", "baa", {"a*", true}, {"0-0", "1-3", "3-3"}},
        {"zeroLength_wordBoundaries", "ab cd", {"\\b", true}, {"0-0", "2-2", "3-3", "5-5"}},
        {"zeroLength_neverInsideCrLf", "\r\n", {"x*", true}, {"0-0", "2-2"}},
        {"zeroLength_neverInsideASurrogatePair", "\U0001F600", {"", true}, {}},
        {"emptyQuery_matchesNothing", "abc", {""}, {}},
    };
    // The case name in the failure message tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(allMatches(c.text, c.query), c.expected) << c.name;
}

// Ignoring case, a literal search compares full case foldings, as the project search does;
// a match is given in the text's own characters, which may be more or fewer than the query's.
TEST(FindMatcher, ignoringCaseUsesFullCaseFolding) {
    struct Case {
        const char* name;
        QString text;
        QString query;
        QStringList expected;
    };
    // Lengths are the text's own: "straße" matches "STRASSE" over 7 units and "Straße" over 6. "ß"
    // folds to "ss", but a match may not end halfway through it, so "as" finds nothing in "aß" and
    // "s" finds only the lone s. "İ" folds to i plus U+0307, so it matches that pair but not a
    // plain "i". The ligature "ﬁ" folds to "fi", while "ﬀ" folds to "ff" and does not match.
    const Case cases[] = {
        {"sharpSFindsDoubleS", "STRASSE strasse Straße", "straße", {"0-7", "8-15", "16-22"}},
        {"doubleSFindsSharpS", "Straße STRAẞE", "STRASSE", {"0-6", "7-13"}},
        {"sharpSAloneFindsBothForms", "ß ẞ ss SS", "ß", {"0-1", "2-3", "4-6", "7-9"}},
        {"noHalfOfASharpS", "ß s", "s", {"2-3"}},
        {"noMatchEndingInsideASharpS", "aß", "as", {}},
        {"kelvinSign", "k K \u212A", "k", {"0-1", "2-3", "4-5"}},
        {"kelvinSignInTheQuery", "Kelvin", "\u212Aelvin", {"0-6"}},
        {"ligatures", "FILE ﬁle ﬀ", "file", {"0-4", "5-8"}},
        {"ligatureInTheQuery", "office", "oﬃce", {"0-6"}},
        {"capitalIWithDot", "İ i\u0307 i", "i\u0307", {"0-1", "2-4"}},
        {"capitalIWithDotIsNoPlainI", "İ", "i", {}},
        {"titlecaseDigraph", "ǅ ǆ Ǆ", "ǆ", {"0-1", "2-3", "4-5"}},
        {"greekFinalSigma", "ΣΑΣ σας", "σας", {"0-3", "4-7"}},
        {"supplementaryLetters", "\U00010400x \U00010428X", "\U00010428x", {"0-3", "4-7"}},
        {"matchesAcrossARunOfEightUnits", "0123456789abcdefghSTRAßE", "strasse", {"18-24"}},
        {"longTextNonAsciiAround", "été été STRASSE été", "straße", {"8-15"}},
    };
    // Built from the text alone, the query is a literal that ignores case.
    for (const Case& c : cases)
        EXPECT_EQ(allMatches(c.text, Query{c.query}), c.expected) << c.name;
}

TEST(FindMatcher, zeroLengthMatchesNeverRepeatOnAVeryLongLine) {
    // "a*?" matches empty at every position, and 100000 characters give 100001 positions, each of
    // which must be reported exactly once.
    const QString line(100000, u'a');
    const Matcher matcher({"a*?", true});
    qsizetype from = 0;
    int count = 0;
    while (auto match = matcher.next(line, from)) {
        from = Matcher::resumeAfter(line, *match);
        // Fails at once, rather than looping on, if a match repeats.
        ASSERT_LE(++count, 100001);
    }
    EXPECT_EQ(count, 100001); // one empty match before every character and one at the end
}

TEST(FindMatcher, invalidExpressionSaysWhyAndMatchesNothing) {
    // "(" has no closing parenthesis, so as a regular expression it is invalid: the matcher
    // reports it, and next finds nothing even in text full of "(".
    const Matcher matcher({"(", true});
    EXPECT_FALSE(matcher.isValid());
    EXPECT_EQ(matcher.errorText(), "Invalid regular expression: missing closing parenthesis");
    EXPECT_FALSE(matcher.next("(((", 0).has_value());

    // The same text is a fine literal.
    const Matcher literal({"(", false});
    EXPECT_TRUE(literal.isValid());
    // query() hands back the query the matcher was built with, so allMatches builds an equal
    // matcher.
    EXPECT_EQ(allMatches("a(b(", literal.query()), QStringList({"1-2", "3-4"}));
}

TEST(FindMatcher, replacementsExpandGroupsOnlyForRegularExpressions) {
    struct Case {
        const char* name;
        QString text;
        Query query;
        QString replacement;
        QString expected;
    };
    // In a regular expression replacement, "$n" is a group and "$$" a dollar. Two digits are read
    // as one group number only when that group exists; otherwise one digit is used and the next
    // stays text, so "$10" with two groups is "a" then "0". A group number beyond the groups and a
    // lone trailing "$" stay as typed, and a group that took no part is empty. A literal query
    // inserts the replacement unchanged.
    const Case cases[] = {
        {"groups", "john smith", {"(\\w+) (\\w+)", true}, "$2, $1", "smith, john"},
        {"wholeMatch", "abc", {"b+", true}, "[$0]", "[b]"},
        {"dollarDollar", "abc", {"b", true}, "$$1", "$1"},
        {"twoDigitGroupWhenItExists",
         "abcdefghijk",
         {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", true},
         "$11$10",
         "kj"},
        {"oneDigitThenADigit", "ab", {"(a)(b)", true}, "$10", "a0"},
        {"missingGroupStaysAsTyped", "ab", {"(a)", true}, "$5$", "$5$"},
        {"unmatchedGroupIsEmpty", "b", {"(a)?b", true}, "<$1>", "<>"},
        {"literalModeTakesDollarsLiterally", "abc", {"b", false}, "$0$$", "$0$$"},
    };
    for (const Case& c : cases) {
        const Matcher matcher(c.query);
        // Only the first match from 0 is replaced.
        const auto match = matcher.next(c.text, 0);
        ASSERT_TRUE(match.has_value()) << c.name;
        EXPECT_EQ(matcher.replacementFor(c.text, *match, c.replacement), c.expected) << c.name;
    }
}

// The kinds list gives one entry per break, in order. The text has 9 units, but in the document
// each break is one position: a 0, break 1, b 2, CR 3, c 4, break 5, d 6, end 7. A position inside
// a CR LF (text 2 or 7) starts at the break and ends after it, so a range cut there still covers
// the whole break.
TEST(FindPositionMap, crLfBreaksAreOnePositionInTheDocument) {
    // "a\r\nb\rc\r\nd" read as CR LF, CR, CR LF; and "\r\n" that is a CR break then an LF break.
    const QString text = "a\r\nb\rc\r\nd";
    const auto map = PositionMap::build(text, {LineBreakKind::crlf, LineBreakKind::cr, LineBreakKind::crlf});
    struct Case {
        qsizetype text;
        int start;
        int end;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 2} /* inside the first break */,
                          {3, 2, 2}, {5, 4, 4}, {6, 5, 5},
                          {7, 5, 6}, {9, 7, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(map.documentStart(c.text), c.start) << c.text;
        EXPECT_EQ(map.documentEnd(c.text), c.end) << c.text;
    }
    EXPECT_EQ(map.textPosition(2), 3);
    EXPECT_EQ(map.textPosition(7), 9);

    const QString twoBreaks = "a\r\nb";
    // Read as a CR and then an LF, the same two units are two breaks, so text 3 stays 3.
    const auto separate = PositionMap::build(twoBreaks, {LineBreakKind::cr, LineBreakKind::lf});
    EXPECT_EQ(separate.documentStart(3), 3);
}

// In the text the matches are 1-2 and 2-3. Both lie on the single document position 1-2, and they
// are published as that one range.
TEST(FindSearch, aCrLfBreakMatchedInTwoPartsIsOneMatchInTheDocument) {
    Snapshot snapshot;
    snapshot.text = "a\r\nb";
    snapshot.kinds = {LineBreakKind::crlf};
    std::atomic<bool> cancelled = false;
    MatchChunk all;
    findAll(snapshot, Matcher({"\\r|\\n", true}), cancelled,
            [&](MatchChunk&& batch) { all.insert(all.end(), batch.begin(), batch.end()); });
    // Replacing both parts would take the break and then the "b" after it.
    EXPECT_EQ(all, (MatchChunk{{1, 2}}));
}

// 20000 lines of "x\r\n" are 60000 units but 40000 document positions, so the i-th x sits at 2i.
// findAll returns true when it ran to the end.
TEST(FindSearch, publishesEveryMatchInOrderAndStopsWhenCancelled) {
    Snapshot snapshot;
    snapshot.text = QString("x\r\n").repeated(20000);
    snapshot.kinds.assign(20000, LineBreakKind::crlf);
    std::atomic<bool> cancelled = false;
    MatchChunk all;
    int batches = 0;
    EXPECT_TRUE(findAll(
        snapshot, Matcher({"x"}), cancelled,
        [&](MatchChunk&& batch) {
            ++batches;
            all.insert(all.end(), batch.begin(), batch.end());
        },
        0));
    ASSERT_EQ(all.size(), 20000u);
    // More than one batch means results arrive in pieces, and the loop below shows their order is
    // kept across them.
    EXPECT_GT(batches, 1);
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], (MatchRange{int(2 * i), int(2 * i + 1)})); // each CR LF is one separator

    // The callback sets the flag while the third batch is published. findAll then returns false
    // and publishes nothing more, so cancelling is looked at between batches.
    int published = 0;
    EXPECT_FALSE(findAll(
        snapshot, Matcher({"x"}), cancelled,
        [&](MatchChunk&&) {
            if (++published == 3)
                cancelled = true;
        },
        0));
    EXPECT_EQ(published, 3);
}
