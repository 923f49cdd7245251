/*
 * Checks BracketMatching::matchingBracket. It takes the unit just before the caret and returns the
 * index of that bracket's partner, or -1 if there is none. A parameter table covers nesting, both
 * directions, mismatched kinds, a caret at the start or past the end, and a lone surrogate. A
 * second test reads the optional count of units walked and shows that the search stops at the
 * match.
 */
#include "Core/Editor/Extended/BracketMatching.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    const char16_t* text;
    int caret;
    int match;
};

class BracketCases : public testing::TestWithParam<Case> {};

TEST_P(BracketCases, findsTheMatch) {
    EXPECT_EQ(BracketMatching::matchingBracket(GetParam().text, GetParam().caret), GetParam().match);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BracketCases,
    testing::Values(Case{"closer_nestedDepthCounted", u"f(a(b))", 7, 1},
                    Case{"opener_forward", u"{a{b}c}", 1, 6}, Case{"opener_unmatched", u"{a{b}", 1, -1},
                    Case{"otherKindIgnored", u"(x]", 3, -1},
                    Case{"quotesAndCommentsNotConsidered", u"(\")\"", 1, 2},
                    Case{"notABracket", u"ab", 2, -1}, Case{"caretAtStart", u"(", 0, -1},
                    Case{"closerAtStart", u")", 1, -1}, Case{"caretPastTheEnd", u"()", 9, -1},
                    Case{"loneSurrogateBefore", u"(\xD800", 2, -1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The search stops at the match: what lies beyond it is never walked over.
TEST(BracketMatching, walksOnlyToTheMatch) {
    const QString tail(100'000, u'{');
    const QString text = QStringLiteral("x(a[b]c)") + tail;
    qsizetype scanned = -1;
    EXPECT_EQ(BracketMatching::matchingBracket(text, 2, &scanned), 7);
    // Caret 2 sits after the "(" at 1, so the walk covers units 2 to 7, six in all, and never
    // reaches the 100,000 braces behind it.
    EXPECT_EQ(scanned, 6);
    const QString head = QString(100'000, u')') + QStringLiteral("(a(b)c)");
    EXPECT_EQ(BracketMatching::matchingBracket(head, int(head.size()), &scanned), 100'000);
    EXPECT_EQ(scanned, 6);
    EXPECT_EQ(BracketMatching::matchingBracket(u"{ab", 1, &scanned), -1);
    EXPECT_EQ(scanned, 2); // unmatched: to the end
}

} // namespace
