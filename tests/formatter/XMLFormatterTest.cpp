/*
 * Checks the XML formatter in two modes. basicFormat re-indents any text without requiring
 * well-formedness, even a closing tag that comes before any opening one. format re-indents
 * well-formed documents and keeps text, comments, instructions, CDATA, declarations and DOCTYPEs
 * as written. The tests compare exact output and check that the text runs a stream reader sees
 * survive. They also check that formatting twice changes nothing, and that malformed or too deeply
 * nested input comes back unchanged with a reason. Finally, they check that neither external nor
 * inline entities get expanded.
 */
#include "Features/Formatter/XMLFormatter.h"
#include "TestEnvironment.h"

#include "QtPrinters.h"
#include <QDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// A row for basicFormat, which every instance here calls with an indent of 2.
struct FormatCase {
    const char* name;
    const char* input;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// Turns a row into its gtest parameter name, so row names must stay unique identifiers.
QString name(const testing::TestParamInfo<FormatCase>& info) {
    return info.param.name;
}

class BasicFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(BasicFormat, reindentsAsExpected) {
    EXPECT_EQ(XMLFormatter::basicFormat(QString::fromUtf8(GetParam().input), 2),
              QString::fromUtf8(GetParam().expected));
}

// In these rows every tag and text run goes on its own line. A line break inside a text run is
// dropped rather than replaced by a space. A bare > in text counts like the end of an opening tag,
// so 0 and everything after it sit one level deeper.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasicFormat,
    testing::Values(FormatCase{"oneLineNested", "<a><b>x</b></a>", "<a>\n  <b>\n    x\n  </b>\n</a>"},
                    FormatCase{"declarationCommentAndSelfClosingKeepDepth",
                               "<?xml version=\"1.0\"?><!-- c --><a><e/><b/></a>",
                               "<?xml version=\"1.0\"?>\n<!-- c -->\n<a>\n  <e/>\n  <b/>\n</a>"},
                    FormatCase{"blankRunsDisappear", "<a> \t <b/>  </a>", "<a>\n  <b/>\n</a>"},
                    FormatCase{"textOverTwoLinesIsJoinedWithoutASpace", "<a>one\ntwo</a>",
                               "<a>\n  onetwo\n</a>"},
                    FormatCase{"closingTagBeforeAnyOpeningStaysAtDepthZero", "</x><a/>", "</x>\n<a/>"},
                    FormatCase{"carriageReturnsActLikeLineFeeds", "<a>\r\n<b>x</b>\r</a>",
                               "<a>\n  <b>\n    x\n  </b>\n</a>"},
                    FormatCase{"greaterThanInTextRaisesTheDepth", "<a>1 > 0<b/></a>",
                               "<a>\n  1 >\n    0\n    <b/>\n  </a>"},
                    FormatCase{"trailingTextHasNoLineFeed", "<a/>tail", "<a/>\ntail"},
                    FormatCase{"empty", "", ""}),
    [](const auto& info) { return name(info).toStdString(); });

TEST(XMLFormatter, reindentsElementOnlyContentWithTheGivenIndent) {
    const QString input =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\">\n<b><c>text</c></b>\n    <d/></a>";
    // Elements that hold only text, like c, stay on one line, and the line break after the
    // declaration stays as written.
    EXPECT_EQ(XMLFormatter::format(input, 2), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\">\n  "
                                              "<b>\n    <c>text</c>\n  </b>\n  <d/>\n</a>");
    // An indent of 4 doubles each level's leading spaces and changes nothing else.
    EXPECT_EQ(XMLFormatter::format(input, 4), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\">\n    "
                                              "<b>\n        <c>text</c>\n    </b>\n    "
                                              "<d/>\n</a>");
}

TEST(XMLFormatter, keepsTextCommentsInstructionsAndCDATAAsWritten) {
    const QString input =
        QString::fromUtf8("<r xmlns:p=\"urn:p\"><!-- note --><?app run fast?>"
                          "<t>say \"hi\" &amp; &#65; &gt; é 😀</t><p:c><![CDATA[ <raw> & ]]></p:c>"
                          "<m>Hello <i>big</i> world</m><s xml:space=\"preserve\">  <k/>  </s>"
                          "<w>   </w></r>");
    const QString expected = QString::fromUtf8("<r xmlns:p=\"urn:p\">\n  <!-- note -->\n  <?app run fast?>\n"
                                               "  <t>say \"hi\" &amp; &#65; &gt; é 😀</t>\n"
                                               "  <p:c><![CDATA[ <raw> & ]]></p:c>\n"
                                               "  <m>Hello <i>big</i> world</m>\n"
                                               "  <s xml:space=\"preserve\">  <k/>  </s>\n"
                                               "  <w>   </w>\n</r>");
    // Elements with non-blank text, mixed content, xml:space preserve, or only blanks, like w,
    // keep their inside untouched; only the breaks and indentation between r's children change.
    EXPECT_EQ(XMLFormatter::format(input, 2), expected);
}

// The characters of every text run, in document order, as a reader sees them.
QString textContent(const QString& xml) {
    // Only character runs that are not whitespace are collected, so the indentation that format
    // adds or removes between elements makes no difference.
    QXmlStreamReader reader(xml);
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        // The bar after each run keeps neighbouring runs from merging, so a run that was split or
        // joined shows up as a difference.
        if (reader.isCharacters() && !reader.isWhitespace())
            text += reader.text().toString() + u'|';
    }
    // A parse error would mean the text was not well-formed, which would make the comparison
    // meaningless.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return text;
}

TEST(XMLFormatter, keepsEveryTextRunWhenReindenting) {
    const QString inputs[] = {
        "<a><b>x\ny</b>\n<c a='&lt;&quot;'>one <d>two</d> three</c></a>",
        "<doc>\r\n  <line>first\r\nsecond</line>\r\n</doc>\r\n",
        "<a><![CDATA[x]]><b>  padded  </b></a>",
    };
    for (const QString& input : inputs) {
        const QString formatted = XMLFormatter::format(input, 2);
        // The same runs must come out in the same order before and after reformatting.
        EXPECT_EQ(textContent(formatted), textContent(input)) << formatted.toStdString();
        // A second pass over the output must leave it exactly as it is.
        EXPECT_EQ(XMLFormatter::format(formatted, 2), formatted);
    }
}

// Whatever a document holds (an internal DTD subset, entity references, CDATA with line
// breaks, comments and instructions around the DOCTYPE), formatting changes only the layout
// between elements: every other character stays, and a second format changes nothing.
TEST(XMLFormatter, documentsWithDTDsAndEntitiesKeepTheirTextAndSettle) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"<!DOCTYPE html [<!ENTITY copy \"&#169;\">]>\n<html><script><![CDATA[// note\nrun();\n]]></script>"
         "</html>",
         "<!DOCTYPE html [<!ENTITY copy \"&#169;\">]>\n<html>\n  <script><![CDATA[// "
         "note\nrun();\n]]></script>\n"
         "</html>"},
        {"<a><b><c>x</c></b><d>&#169; &amp;</d></a>",
         "<a>\n  <b>\n    <c>x</c>\n  </b>\n  <d>&#169; &amp;</d>\n</a>"},
        {"<!-- head --><?style x?>\n\n<!DOCTYPE a [\n  <!ENTITY e \"<b>]></b>\">\n  <!-- ]> "
         "-->\n]><a>&e;</a>\n",
         "<!-- head -->\n<?style x?>\n<!DOCTYPE a [\n  <!ENTITY e \"<b>]></b>\">\n  <!-- ]> "
         "-->\n]>\n<a>&e;</a>\n"},
        {"<a x='1 > 0'>\n<!-- one\n     two -->\n<b/></a>",
         "<a x='1 > 0'>\n  <!-- one\n     two -->\n  <b/>\n</a>"},
        {"<r>\r\n<p>mixed <i>text</i></p>\r\n</r>\r\n", "<r>\r\n  <p>mixed <i>text</i></p>\r\n</r>\r\n"},
    };
    for (const Case& c : cases) {
        // Preset so the check proves that format clears the error on success.
        QString error = "stale";
        const QString formatted = XMLFormatter::format(QString::fromUtf8(c.input), 2, &error);
        EXPECT_EQ(formatted, QString::fromUtf8(c.expected));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(XMLFormatter::format(formatted, 2), formatted) << c.input;
    }
}

// Text that is not one well-formed document comes back exactly as it was, and says why.
TEST(XMLFormatter, malformedTextStaysAsItWasWithAReason) {
    // Each input fails for a reason of its own: mismatched tags, two root elements, no element,
    // empty text, an undeclared entity, and an unquoted attribute value.
    const QString inputs[] = {"<a><b></a>", "<a/><b/>",      "just text",
                              "",           "<a>&nbsp;</a>", "<a>\n  <b x=1/>\n</a>"};
    for (const QString& input : inputs) {
        QString error;
        // Whatever the reason, the exact input comes back unchanged.
        EXPECT_EQ(XMLFormatter::format(input, 2, &error), input);
        EXPECT_TRUE(error.startsWith("The text is not well-formed XML: ")) << input.toStdString();
    }
    QString error;
    XMLFormatter::format("<a>\n  <b x=1/>\n</a>", 2, &error);
    // The unquoted attribute value sits on the document's second line, and the reason must point
    // there.
    EXPECT_TRUE(error.contains("line 2")) << error.toStdString();
}

TEST(XMLFormatter, neverLoadsAnExternalDTD) {
    // The DTD file is written inside the test home and referenced through a file URL; formatted
    // output that contains its entity text would mean the file was read.
    const QString dtd = kelvotest::testHome() + "/xml-formatter-entities.dtd";
    ASSERT_TRUE(kelvotest::writeFile(dtd, "<!ENTITY secret \"loaded from disk\">"));
    const QString input =
        "<!DOCTYPE a SYSTEM \"" + QUrl::fromLocalFile(dtd).toString() + "\"><a><b>&secret;</b></a>";
    const QString formatted = XMLFormatter::format(input, 2);
    EXPECT_FALSE(formatted.contains("loaded from disk"));
    EXPECT_TRUE(formatted.contains("&secret;"));
    // Nor expands one that is declared inline.
    const QString inline_ = "<!DOCTYPE a [<!ENTITY e \"expanded\">]><a><b>&e;</b></a>";
    // Only the expanded text followed by a closing tag is looked for, because the DOCTYPE itself
    // keeps the word inside its declaration.
    EXPECT_FALSE(XMLFormatter::format(inline_, 2).contains("expanded</b>"));
}

TEST(XMLFormatter, keepsTheDeclarationAsWritten) {
    EXPECT_EQ(XMLFormatter::format("<?xml version='1.0' encoding='utf-8' standalone='no' ?>\n<a><b/></a>", 2),
              "<?xml version='1.0' encoding='utf-8' standalone='no' ?>\n<a>\n  <b/>\n</a>");
}

TEST(XMLFormatter, keepsADoctypeWithoutAnInternalSubset) {
    EXPECT_EQ(XMLFormatter::format("<!DOCTYPE html><html><body/></html>", 2),
              "<!DOCTYPE html>\n<html>\n  <body/>\n</html>");
}

} // namespace

// Deeply nested markup (a million elements) is refused with a reason instead of overflowing
// the stack; a document at the limit is still laid out.
TEST(XMLFormatter, deepNestingIsRefusedWithAReason) {
    const auto nested = [](int depth) {
        return QString("<a>").repeated(depth) + QString("</a>").repeated(depth);
    };
    // A million levels, far over the 1000-level limit.
    const QString deep = nested(1000000);
    QString error;
    EXPECT_EQ(XMLFormatter::format(deep, 2, &error), deep);
    EXPECT_EQ(error, "The XML is nested more than 1000 levels deep.");

    const QString atLimit = nested(1000);
    const QString formatted = XMLFormatter::format(atLimit, 2, &error);
    EXPECT_EQ(error, "");
    // At exactly 1000 levels the document is laid out: 2000 tags, with the innermost opening and
    // closing tags sharing a line, make 1999 lines and so 1998 line feeds.
    EXPECT_EQ(formatted.count('\n'), 1998); // the innermost element stays on one line
}

// The break between nodes is the document's own layout break, never one inside a comment, CDATA
// section or text kept as written: a lone CR in a comment does not become the break of the
// next pass, so formatting a formatted document changes nothing.
TEST(XMLFormatter, breakBetweenNodesComesFromTheLayoutAndSettles) {
    // The first break between nodes that lies outside any comment, CDATA section or kept text
    // decides the break used everywhere. In the first row that is the LF after the comment, ahead
    // of the later CR LF. In the second row it is the CR LF inside a, not the LF inside the
    // comment. With no break at all, LF is used.
    const struct {
        const char* name;
        QString text;
        QString formatted;
    } cases[] = {
        {"lone CR in a comment", "<!-- a\rb -->\n<a><b/>\r\n<c/></a>",
         "<!-- a\rb -->\n<a>\n  <b/>\n  <c/>\n</a>"},
        {"CR LF layout after a comment with LF", "<!-- a\nb --><a>\r\n<b/></a>",
         "<!-- a\nb -->\r\n<a>\r\n  <b/>\r\n</a>"},
        {"text kept as written", "<a><t>x\ry</t>\n<u/></a>", "<a>\n  <t>x\ry</t>\n  <u/>\n</a>"},
        {"no layout break: LF", "<a><b/><c/></a>", "<a>\n  <b/>\n  <c/>\n</a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString once = XMLFormatter::format(c.text, 2);
        EXPECT_EQ(once, c.formatted);
        // A second pass must give the same text, and it would not if a break inside a comment were
        // taken for the layout break.
        EXPECT_EQ(XMLFormatter::format(once, 2), once);
    }
}
