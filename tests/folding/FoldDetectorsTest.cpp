/*
 * Checks fold detection by braces, indentation and tags against a table of small texts, each
 * reduced to its 1-based start and end lines. It then checks region ids and types, and that very
 * long texts and texts with many tags still finish and match. Each table row names a language, and
 * the language alone decides which detector runs. The parameterised test compares the whole list
 * in order, so each row's expected spans must be listed sorted by start line. The standalone tests
 * call the tag detector directly.
 */
#include "Core/Editor/FoldDetectors.h"

#include <gtest/gtest.h>

using Type = FoldableRegion::FoldType;

namespace {

// Holds only the start and end lines of a region, so table rows can state expectations without ids
// or types; the defaulted equality and the stream operator let gtest compare and print lists of
// spans.
struct Span {
    int start;
    int end;
    friend bool operator==(const Span&, const Span&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Span& s) {
        return os << "(" << s.start << ", " << s.end << ")";
    }
};

// Keeps the order in which detect returned the regions, so a wrong order shows up as a failed
// comparison.
std::vector<Span> spans(const FoldableRegions& regions) {
    std::vector<Span> out;
    for (const auto& r : regions)
        out.push_back({r.startLine, r.endLine});
    return out;
}

// One table row; its name also becomes the gtest parameter name, so it must be unique and hold
// only letters, digits and underscores.
struct Case {
    const char* name;
    Language language;
    const char16_t* text;
    std::vector<Span> expected;
};

// Prints just the row name in failure messages instead of gtest's default byte dump of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FoldDetection : public testing::TestWithParam<Case> {};

TEST_P(FoldDetection, findsRegionsSortedByStartLine) {
    const Case& c = GetParam();
    EXPECT_EQ(spans(FoldDetectors::detect(QStringView(c.text), c.language)), c.expected);
}

const Case cases[] = {
    {"braces_threeLines", Language::swift, u"{\nx\n}", {{1, 3}}},
    {"braces_twoLinesTooShort", Language::swift, u"{\n}", {}},
    {"braces_nestedOuterFirst", Language::javascript, u"a {\n b {\n  c\n }\n}\n", {{1, 5}, {2, 4}}},
    {"braces_inStringIgnored", Language::swift, u"\"{\"\n\n}\n", {}},
    {"braces_afterLineCommentIgnored", Language::swift, u"// {\nx\n}\n", {}},
    {"braces_commentEndsAtLineBreak", Language::swift, u"x // c\n{\na\n}", {{2, 4}}},
    {"braces_slashesInsideStringStartNoComment", Language::swift, u"\"//\" {\na\n}", {{1, 3}}},
    {"braces_escapedQuoteKeepsString", Language::swift, u"\"\\\" {\"\na\n}\n", {}},
    {"braces_unclosedQuoteDisablesRest", Language::swift, u"\"open\n{\na\n}\n", {}},
    {"braces_strayCloserIgnored", Language::swift, u"}\n{\na\n}", {{2, 4}}},
    {"braces_unclosedOpenerIgnored", Language::swift, u"{\n{\na\n}", {{2, 4}}},
    {"braces_crlfCountsOnce", Language::swift, u"{\r\na\r\n}", {{1, 3}}},
    {"braces_everyBreakCountsALine", Language::swift, u"{\ra\u2028b\u0085}", {{1, 4}}},
    {"braces_emojiPassedOver", Language::swift, u"{ \U0001F600\n\U0001F600\n}", {{1, 3}}},
    {"braces_plainTextUsesBraces", Language::plainText, u"{\n\n}", {{1, 3}}},
    {"indent_defWithTwoLines", Language::python, u"def f():\n    a\n    b\n", {{1, 3}}},
    {"indent_oneLineTooShort", Language::python, u"def f():\n    a\nb\n", {}},
    {"indent_blankLineInsideBlock", Language::python, u"def f():\n    a\n\n    b\nc", {{1, 4}}},
    {"indent_blockEndsAtLastDeeperLine", Language::python, u"if x:\n  a\n  b\n\n\nc", {{1, 3}}},
    {"indent_nested", Language::python, u"class A:\n  def f():\n    a\n    b\n  c\n", {{1, 5}, {2, 4}}},
    {"indent_tabCountsOne", Language::python, u"a:\n\tb\n\tc\n", {{1, 3}}},
    {"indent_blanksOnlyLineIsBlank", Language::python, u"a:\n b\n\u00a0\t\n b\n", {{1, 4}}},
    {"tags_elementAcrossLines", Language::html, u"<html>\n<body>\n<p>\nx\n</p>\n</body>", {{2, 6}, {3, 5}}},
    {"tags_caseMustMatch", Language::xml, u"<a>\n\n</A>", {}},
    {"tags_attributesAndSelfClosing", Language::xml, u"<a x=\"1\">\n<br/>\n</a>", {{1, 3}}},
    {"tags_closingRemovesNearestSameName", Language::html, u"<a>\n<b>\n</a>\n\n</b>", {{1, 3}, {2, 5}}},
    {"tags_blankBeforeAngleNotClosing", Language::xml, u"<a>\n\n</a >", {}},
    {"tags_declarationsMatchNothingButTagsInCommentsDo",
     Language::xml,
     u"<?xml?>\n<!-- <a> -->\n\n</a>",
     {{2, 4}}},
};

// The lambda names each instance after its row's name field.
INSTANTIATE_TEST_SUITE_P(Cases, FoldDetection, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

TEST(FoldDetectors, idsCountRegionsInFindingOrderAndTypesNameTheDetector) {
    const auto braces = FoldDetectors::detect(u"a {\n b {\n  c\n }\n}\n", Language::swift);
    ASSERT_EQ(braces.size(), 2);
    // The inner region closes first, so it was found first.
    EXPECT_EQ(braces[0], (FoldableRegion{1, 1, 5, Type::braces}));
    // The inner block carries id 0, yet it sits second in the list because the list is ordered by
    // start line, not by id.
    EXPECT_EQ(braces[1], (FoldableRegion{0, 2, 4, Type::braces}));
    // The indent and tag detectors are reached through detect by language alone, and each region's
    // type tells which detector produced it.
    EXPECT_EQ(FoldDetectors::detect(u"a:\n b\n b\n", Language::python).at(0).type, Type::indent);
    EXPECT_EQ(FoldDetectors::detect(u"<a>\n\n</a>", Language::html).at(0).type, Type::tag);
}

TEST(FoldDetectors, longTextsFinishAndStillMatch) {
    // 100,000 characters inside one tag, and a tag that never closes its angle bracket.
    const QString longAttribute = "<a x=\"" + QString(100000, u'y') + "\">\n\n</a>";
    EXPECT_EQ(spans(FoldDetectors::detectTags(longAttribute)), (std::vector<Span>{{1, 3}}));
    const QString unclosed = "<a " + QString(100000, u'y');
    // An opening angle bracket that never closes yields no region at all.
    EXPECT_TRUE(FoldDetectors::detectTags(unclosed).isEmpty());
    // Lone surrogates neither stop matching nor shift positions.
    QString lone = "<a>\n";
    lone += QChar(0xD800);
    lone += "\n</a>";
    EXPECT_EQ(spans(FoldDetectors::detectTags(lone)), (std::vector<Span>{{1, 3}}));
}

TEST(FoldDetectors, manyTagsCountLinesInOnePass) {
    // Linear line counting: 20,000 elements finish quickly and get the right lines.
    QString text;
    // Every element ends with its own line break, so no two elements share a line.
    for (int i = 0; i < 20000; ++i)
        text += "<item>\nvalue\n</item>\n";
    const auto regions = FoldDetectors::detectTags(text);
    ASSERT_EQ(regions.size(), 20000);
    EXPECT_EQ(regions.last().startLine, 3 * 19999 + 1);
    EXPECT_EQ(regions.last().endLine, 3 * 19999 + 3);
}
