#include "Features/Formatter/TextTransformer.h"

#include "QtPrinters.h"
#include "Services/TextUtilities.h"
#include <gtest/gtest.h>

namespace {

TEST(TextTransformer, sortsLinesStablyAndCaseInsensitively) {
    EXPECT_EQ(TextTransformer::sortLines("b\nA\na", true), "A\na\nb");
    EXPECT_EQ(TextTransformer::sortLines("b\nA\na", false), "b\nA\na");
    EXPECT_EQ(TextTransformer::sortLines("a\nA\nb", true), "a\nA\nb");
    // Compared as text, not as numbers.
    EXPECT_EQ(TextTransformer::sortLines("9\n10", true), "10\n9");
    // A final line break ends the text, not a line: it stays at the end.
    EXPECT_EQ(TextTransformer::sortLines("banana\nApple\n", true), "Apple\nbanana\n");
    EXPECT_EQ(TextTransformer::sortLines("a\nb\n", false), "b\na\n");
    EXPECT_EQ(TextTransformer::sortLines("\n", true), "\n");
    EXPECT_EQ(TextTransformer::sortLines("", true), "");
}

TEST(TextTransformer, sortingKeepsEveryLineBreakWhereItWas) {
    struct Case {
        const char16_t* input;
        const char16_t* ascending;
    };
    const Case cases[] = {
        {u"c\r\nb\r\na\r\n", u"a\r\nb\r\nc\r\n"}, // CR LF is one break, nothing empty appears
        {u"c\rb\ra", u"a\rb\rc"},
        {u"c\r\nb\na\rd", u"a\r\nb\nc\rd"},                     // mixed: the i-th break stays the i-th
        {u"z\u2028y\u2029x\u0085w", u"w\u2028x\u2029y\u0085z"}, // every break of the line-break set
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextTransformer::sortLines(QString::fromUtf16(c.input), true),
                  QString::fromUtf16(c.ascending));
}

// A lone CR, an empty line and an LF side by side would read back as one CR LF and lose
// a line; sorting keeps every line, and sorting again changes nothing more.
TEST(TextTransformer, sortingNeverMergesTwoBreaksIntoOne) {
    const char16_t* inputs[] = {u"\rb\n\nc", u"b\r\n\n\ra", u"\r\r\n\nx", u"z\r\r\n\n\n", u"y\n\rx\r\n\r"};
    for (const char16_t* input : inputs) {
        const QString text = QString::fromUtf16(input);
        for (bool ascending : {true, false}) {
            const QString sorted = TextTransformer::sortLines(text, ascending);
            EXPECT_EQ(TextUtilities::lineCount(sorted), TextUtilities::lineCount(text))
                << QString(sorted).replace("\r", "\\r").replace("\n", "\\n").toStdString();
            QStringList before, after;
            for (const auto& line : TextUtilities::splitLinesKeepingBreaks(text))
                before << line.text.toString() << line.lineBreak.toString();
            for (const auto& line : TextUtilities::splitLinesKeepingBreaks(sorted))
                after << line.text.toString() << line.lineBreak.toString();
            before.sort();
            after.sort();
            EXPECT_EQ(after, before); // the same lines and the same breaks, only placed anew
        }
    }
    EXPECT_EQ(TextTransformer::sortLines(QString::fromUtf16(u"\rb\n\nc"), true),
              QString::fromUtf16(u"\n\rb\nc"));
}

TEST(TextTransformer, joinsWordsInCamelAndSnakeCase) {
    struct Case {
        const char* input;
        const char* camel;
        const char* snake;
    };
    const Case cases[] = {
        {"helloWorld", "helloWorld", "hello_world"},
        {"hello world", "helloWorld", "hello_world"},
        {"hello_world", "helloWorld", "hello_world"},
        {"hello-world", "helloWorld", "hello_world"},
        {"HelloWorld", "helloWorld", "hello_world"},
        {"XMLParser", "xmlparser", "xmlparser"},
        {"version2Update", "version2update", "version2update"},
        {"parseXMLFile", "parseXmlfile", "parse_xmlfile"},
        {"   ", "   ", ""},
        {"", "", ""},
        {"foo bar\nbaz qux", "fooBar\nBazQux", "foo_bar\nbaz_qux"},
        {"\thello\u00a0wide\u3000world ", "helloWideWorld", "hello_wide_world"},
    };
    for (const Case& c : cases) {
        const QString input = QString::fromUtf8(c.input);
        EXPECT_EQ(TextTransformer::toCamelCase(input), QString::fromUtf8(c.camel)) << c.input;
        EXPECT_EQ(TextTransformer::toSnakeCase(input), QString::fromUtf8(c.snake)) << c.input;
    }
}

TEST(TextTransformer, mapsCaseWithoutLookingAtTheLocale) {
    EXPECT_EQ(TextTransformer::apply(TextTransform::upperCase, QString::fromUtf8("straße")), "STRASSE");
    EXPECT_EQ(TextTransformer::apply(TextTransform::lowerCase, QString::fromUtf8("ÀB Σ")),
              QString::fromUtf8("àb σ"));
    EXPECT_EQ(TextTransformer::apply(TextTransform::titleCase, "hello WORLD"), "Hello World");
    EXPECT_EQ(TextTransformer::apply(TextTransform::titleCase, "one\ttwo\nthree  fOUR"),
              "One\tTwo\nThree  Four");
    EXPECT_EQ(TextTransformer::apply(TextTransform::camelCase, "a b"), "aB");
    EXPECT_EQ(TextTransformer::apply(TextTransform::snakeCase, "a b"), "a_b");
}

} // namespace
