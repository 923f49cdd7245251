/*
 * Checks the JSON formatter in three ways. Table cases must come out exactly as expected and must
 * format again to themselves. Text that is not a JSON object or array comes back unchanged, with
 * an error that says why. Nesting over the limit is refused without any reformatting. The optional
 * error out parameter is overwritten on every call, even when there is nothing to report.
 */
#include "Features/Formatter/JSONFormatter.h"

#include "QtPrinters.h"
#include <gtest/gtest.h>

namespace {

// A row for the parameterised test; indent is the number of spaces per level, and with 0 items
// still go on their own lines but without leading spaces.
struct FormatCase {
    const char* name;
    const char* input;
    int indent;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class JSONFormatting : public testing::TestWithParam<FormatCase> {};

TEST_P(JSONFormatting, formatsAsExpected) {
    const FormatCase& c = GetParam();
    const QString input = QString::fromUtf8(c.input);
    const QString expected = QString::fromUtf8(c.expected);
    // The first pass must match expected exactly, whitespace and final line break included.
    const QString once = JSONFormatter::format(input, c.indent);
    EXPECT_EQ(once, expected);
    // Formatting is stable: the result formats to itself.
    EXPECT_EQ(JSONFormatter::format(once, c.indent), once);
}

// Keys sort by the code points of their value, not of their spelling: the escaped key in
// sortsEscapedKeysByTheirValue lands between a and c, yet is written back with its escape.
// Duplicate keys keep their input order among themselves, and numbers keep their exact spelling.
INSTANTIATE_TEST_SUITE_P(
    Cases, JSONFormatting,
    testing::Values(
        FormatCase{"sortsKeysOnIndentedLines", R"({"b":1,"a":2})", 2, "{\n  \"a\": 2,\n  \"b\": 1\n}"},
        FormatCase{
            "nestsWithTheIndentPerLevel", R"({"o":{"k":[1,{"x":null}]}})", 2,
            "{\n  \"o\": {\n    \"k\": [\n      1,\n      {\n        \"x\": null\n      }\n    ]\n  }\n}"},
        FormatCase{"indentFourLeavesDoubleSpacesInStrings", R"({"s":"a  b","n":{"m":true}})", 4,
                   "{\n    \"n\": {\n        \"m\": true\n    },\n    \"s\": \"a  b\"\n}"},
        FormatCase{"indentZeroPutsItemsOnTheirOwnLines", R"([1,[2]])", 0, "[\n1,\n[\n2\n]\n]"},
        FormatCase{"keepsNumberSpellings",
                   R"([12345678901234567890,1.0,1e5,-0.0,1E+2,0.1000000000000000055511151231257827])", 2,
                   "[\n  12345678901234567890,\n  1.0,\n  1e5,\n  -0.0,\n  1E+2,\n  "
                   "0.1000000000000000055511151231257827\n]"},
        FormatCase{"keepsStringEscapesAndSlashes", R"({"s":"a/b \/ \u00e9 \n \"q\" é 😀"})", 2,
                   "{\n  \"s\": \"a/b \\/ \\u00e9 \\n \\\"q\\\" é 😀\"\n}"},
        FormatCase{"writesEmptyContainersInline", R"({"a":{},"b":[ ]})", 2,
                   "{\n  \"a\": {},\n  \"b\": []\n}"},
        FormatCase{"keepsDuplicateKeysInTheirInputOrder", R"({"a":1,"b":0,"a":2})", 2,
                   "{\n  \"a\": 1,\n  \"a\": 2,\n  \"b\": 0\n}"},
        FormatCase{"sortsKeysByCodePoint", "{\"😀\":5,\"\xEF\xBF\xBD\":4,\"é\":3,\"z\":2,\"Z\":1}", 2,
                   "{\n  \"Z\": 1,\n  \"z\": 2,\n  \"é\": 3,\n  \"\xEF\xBF\xBD\": 4,\n  \"😀\": 5\n}"},
        FormatCase{"sortsEscapedKeysByTheirValue", R"({"\u0062":1,"a":2,"c":3})", 2,
                   "{\n  \"a\": 2,\n  \"\\u0062\": 1,\n  \"c\": 3\n}"},
        FormatCase{"dropsSurroundingWhitespaceButKeepsTheFinalBreak", " \r\n\t[true, false]\n", 2,
                   "[\n  true,\n  false\n]\n"},
        FormatCase{"keepsAFinalCRLF", "{\"b\":1,\"a\":2}\r\n", 2, "{\n  \"a\": 2,\n  \"b\": 1\n}\r\n"},
        FormatCase{"keepsALeadingByteOrderMark", "\xEF\xBB\xBF{\"a\":1}", 2, "\xEF\xBB\xBF{\n  \"a\": 1\n}"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(JSONFormatter, returnsTextThatIsNotAJSONObjectOrArrayUnchanged) {
    const char* inputs[] = {
        "",
        "   ",
        "42",
        "\"text\"",
        "true",
        "null",
        "{",
        "{\"a\":1,}",
        "[1,]",
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "[NaN]",
        "[1e]",
        "{'a':1}",
        "{\"a\" 1}",
        "{a:1}",
        "[\"unterminated]",
        "[\"bad escape \\x\"]",
        "[\"short \\u12\"]",
        "[\"raw\ttab\"]",
        "[tru]",
        "{} {}",
        "[1] x",
        "// comment\n{}",
        "[1]\n// trailing comment",
    };
    // Each input must come back unchanged; streaming the input into the message labels whichever
    // case fails.
    for (const char* input : inputs)
        EXPECT_EQ(JSONFormatter::format(QString::fromUtf8(input), 2), QString::fromUtf8(input)) << input;

    // A lone value is valid and needs nothing; anything else says why, and where.
    for (size_t i = 0; i < std::size(inputs); ++i) {
        // Preset to a non-empty value, so the check proves that format clears the error for valid
        // lone values.
        QString error = "stale";
        JSONFormatter::format(QString::fromUtf8(inputs[i]), 2, &error);
        // The index ranges follow the layout of inputs: the first two are empty or blank, the next
        // four are lone values, and every later one is malformed.
        if (i < 2)
            EXPECT_EQ(error, "The text is not valid JSON: it is empty.");
        else if (i < 6)
            EXPECT_TRUE(error.isEmpty()) << inputs[i];
        else
            EXPECT_TRUE(error.startsWith("The text is not valid JSON (line ")) << inputs[i];
    }
    QString error;
    JSONFormatter::format("{\n  \"a\": 1,\n  \"b\": tru\n}", 2, &error);
    EXPECT_EQ(error, "The text is not valid JSON (line 3, column 8).");
}

TEST(JSONFormatter, leavesTooDeeplyNestedTextUnchangedInsteadOfOverflowingTheStack) {
    // 5000 levels is far over the 1000-level limit named in the error, so the text comes back
    // exactly as given.
    const QString deep = QString(5000, u'[') + QString(5000, u']');
    QString error;
    EXPECT_EQ(JSONFormatter::format(deep, 2, &error), deep);
    EXPECT_EQ(error, "The JSON is nested more than 1000 levels deep.");
    // 100 levels is under the limit, so the text is reformatted and differs from its input.
    const QString fine = QString(100, u'[') + QString(100, u']');
    EXPECT_NE(JSONFormatter::format(fine, 2), fine);
}

} // namespace
