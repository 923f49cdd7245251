/*
 * Tests ColourDiff::changedRange, which compares the highlight spans of a text before and after an
 * edit, given both text lengths, and yields the range whose colours changed. Each Case holds both
 * span lists, both lengths and the expected range; the parameterised test runs every case and
 * checks the result against it.
 */
#include "Core/Editor/ColourDiff.h"

#include <gtest/gtest.h>

namespace {

using R = HighlightRole;
using ColourDiff::Range;

struct Case {
    const char* name;
    HighlightSpans before;
    qsizetype oldLength;
    HighlightSpans after;
    qsizetype newLength;
    Range expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ChangedRange : public testing::TestWithParam<Case> {};

TEST_P(ChangedRange, coversEveryMovedOrChangedSpan) {
    const Case& c = GetParam();
    const Range r = ColourDiff::changedRange(c.before, c.oldLength, c.after, c.newLength);
    // An expected empty range is checked only for emptiness, so an empty result passes whatever
    // its from and to.
    if (c.expected.isEmpty())
        EXPECT_TRUE(r.isEmpty()) << r.from << "-" << r.to;
    else
        EXPECT_EQ(r, c.expected) << r.from << "-" << r.to;
}

// In "spanGrew" the string at 5 grows from 4 to 5 characters and the number moves from 20 to 21;
// only the grown span, 5 to 10, changed.
const Case cases[] = {
    {"same_nothing",
     {{0, 3, R::keyword}, {10, 2, R::number}},
     20,
     {{0, 3, R::keyword}, {10, 2, R::number}},
     20,
     {}},
    {"typedInBaseText_spansAfterMoveOnly",
     {{0, 3, R::keyword}, {10, 2, R::number}},
     20,
     {{0, 3, R::keyword}, {11, 2, R::number}},
     21,
     {}},
    {"wordBecameKeyword", {{10, 2, R::number}}, 20, {{4, 3, R::keyword}, {11, 2, R::number}}, 21, {4, 7}},
    {"commentOpenedColoursTheRest",
     {{0, 3, R::keyword}, {8, 3, R::keyword}},
     20,
     {{0, 22, R::comment}},
     22,
     {0, 22}},
    {"spanGrew",
     {{5, 4, R::string}, {20, 1, R::number}},
     30,
     {{5, 5, R::string}, {21, 1, R::number}},
     31,
     {5, 10}},
    {"lastSpanRemoved", {{0, 3, R::keyword}, {8, 3, R::keyword}}, 11, {{0, 3, R::keyword}}, 8, {8, 8}},
    {"fromNothing", {}, 0, {{0, 3, R::keyword}}, 5, {0, 3}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChangedRange, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Each case's name becomes its test name, so names must be unique and
                             // valid identifiers.
                             return std::string(info.param.name);
                         });

} // namespace
