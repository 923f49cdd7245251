/*
 * Checks SyntaxColoring by turning its spans into one mark per UTF-16 unit and comparing them with
 * expected mark strings. It then checks properties across languages: span order, shared rule
 * lists, line breaks, Unicode, very long or unclosed constructs, and colouring single lines or a
 * slice.
 */
#include "Core/Syntax/SyntaxColoring.h"
#include "RoleMarks.h"

#include <QString>
#include <gtest/gtest.h>

using rolemarks::marks;

namespace {

// The marks cover the whole text, so an expectation's offsets line up with the input string.
QString colourMarks(const QString& text, Language language) {
    return marks(SyntaxColoring::highlight(text, language), text.size());
}

// One table row: a name for the failure trace, the language, the input text and its expected
// marks.
struct MarkCase {
    const char* name;
    Language language;
    QString text;
    QString expected;
};

} // namespace

TEST(SyntaxColoring, rulesPaintInOrderLaterRulesWin) {
    // Each row shows a later rule repainting an earlier one. In the first row, the comment rule
    // paints all of "// let x = 1", then the keyword rule repaints units 3 to 5 and the number
    // rule repaints unit 11, giving 12 marks.
    const MarkCase cases[] = {
        {"swift_keywordAndNumberInsideLineComment", Language::swift, "// let x = 1", "///kkk/////n"},
        {"swift_stringHoldingSlashesRepaintsOverComment", Language::swift, "x = \"a // b\" + y",
         "    ssssssss////"},
        {"swift_functionTakesBlanksBeforeParenthesis", Language::swift, "foo (1)", "ffff n"},
        {"swift_typeAndAttribute", Language::swift, "@State var s: String", "aaaaaa kkk    tttttt"},
        {"python_defPaintsKeywordBlankAndName", Language::python, "def run(x):", "fffffff"},
        {"python_classAndBuiltIn", Language::python, "class A: print(1)", "ttttttt  fffff n"},
        {"python_tripleQuotedAcrossLines", Language::python, "s = \"\"\"a\nb\"\"\"", "    sssssssss"},
        {"python_decorator", Language::python, "@cache", "aaaaaa"},
        {"javascript_arrowAndTemplateNoCallWithoutParenthesis", Language::javascript, "f = () => `t`",
         "       oo sss"},
        {"json_keysValuesAndLiterals", Language::json, "{\"a\": 1, \"b\": \"x\", \"c\": true}",
         " kkknnn  kkksssss  kkkkkkkkk"},
        {"xml_tagAttributeAndString", Language::xml, "<a href=\"x\">", "kk aaaa sssk"},
        {"xml_commentEndRepaintedAsTagEnd", Language::xml, "<!-- c -->x", "/////////k"},
        {"css_selectorPropertyAndValue", Language::css, "a { color: red; }", "kk  aaaaasssss"},
        {"css_unitsAndHexColour", Language::css, "p{x:1px #fff}", "k asnnnsnnnns"},
        {"markdown_boldRepaintedByItalicRule", Language::markdown, "**bold**", "fttttttf"},
        {"markdown_headingAndBullet", Language::markdown, "# Title\n- item", "kkkkkkk oo"},
        {"markdown_link", Language::markdown, "[a](b)", "aaaaaa"},
        {"shell_variableInsideString", Language::shell, "echo \"$HOME\"", "kkkk svvvvvs"},
        {"shell_commentAndBraceVariable", Language::shell, "x=${y} # c", "  vvvv ///"},
        {"go_funcNameAndTypes", Language::go, "func main() int", "fffffffff   ttt"},
        {"go_rawString", Language::go, "x := `a\nb`", "     sssss"},
        {"rust_macroLifetimeAndRawString", Language::rust, "println!(r#\"a\"#, 'a)", "ffffffff ssssss  aa"},
        {"rust_keywordsAndTypes", Language::rust, "fn f(x: u8)", "kk      tt"},
        {"c_onlyStringsAndNumbersNotComments", Language::c, "// \"s\" 'c' 12", "   sss sss nn"},
        {"emojiBeforeKeywordCountsTwoUnits", Language::swift, QString::fromUtf8("😀 let"), "   kkk"},
        {"emptyText", Language::swift, "", ""},
    };
    for (const MarkCase& c : cases) {
        // SCOPED_TRACE labels any failure in this pass with the row's name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colourMarks(c.text, c.language), c.expected) << qPrintable(c.text);
    }
}

TEST(SyntaxColoring, languagesSharingAListColourAlike) {
    // One sample mixes comments, strings, a template, a tag, a number and Python-like syntax, so
    // any difference between two rule lists shows up.
    const QString sample = "// c\n/* b */ let x = `t` + \"s\" + 'q' <a href=\"v\"> 12 def f(): #x { a: b; }";
    EXPECT_EQ(SyntaxColoring::highlight(sample, Language::typescript),
              SyntaxColoring::highlight(sample, Language::javascript));
    EXPECT_EQ(SyntaxColoring::highlight(sample, Language::html),
              SyntaxColoring::highlight(sample, Language::xml));
    // These languages share plain text's list, which, as the c row shows, colours strings and
    // numbers but not comments.
    for (Language l : {Language::yaml, Language::c, Language::cpp, Language::java, Language::ruby,
                       Language::php, Language::sql}) {
        EXPECT_EQ(SyntaxColoring::highlight(sample, l),
                  SyntaxColoring::highlight(sample, Language::plainText))
            << qPrintable(Languages::displayName(l));
    }
}

TEST(SyntaxColoring, spansAreSortedDisjointAndNeverBaseText) {
    const QString sample = "def f(x):\n    return \"a\" + 'b' # c\n\"\"\"doc\"\"\" 1.5";
    for (Language language : Languages::allCases()) {
        const HighlightSpans spans = SyntaxColoring::highlight(sample, language);
        // previousEnd starts at 0, so the first span may begin at unit 0. The check start >=
        // previous end lets spans touch but not overlap.
        qsizetype previousEnd = 0;
        for (const HighlightSpan& span : spans) {
            EXPECT_GE(span.start, previousEnd);
            EXPECT_GT(span.length, 0);
            EXPECT_NE(span.role, HighlightRole::text);
            previousEnd = span.end();
        }
        EXPECT_LE(previousEnd, sample.size());
    }
}

TEST(SyntaxColoring, everyLineBreakEndsALineComment) {
    // \r, U+2028, U+2029 and U+0085 end a line for "." and "$" just as \n does.
    for (const char16_t lineBreak : {u'\n', u'\r', u'\x0B', u'\x0C', u'\x85', u'\x2028', u'\x2029'}) {
        // Each case is "# c", one break unit, then "if": three comment marks, a blank for the
        // break, then the keyword.
        const QString text = QStringLiteral("# c") + QChar(lineBreak) + QStringLiteral("if");
        EXPECT_EQ(colourMarks(text, Language::python), "///" + QString(" kk")) << int(lineBreak);
    }
    // \r\n is two units, and both stay blank before "if".
    EXPECT_EQ(colourMarks("# c\r\nif", Language::python), "///  kk");
}

TEST(SyntaxColoring, unicodeAwareDigitsAndWordBoundaries) {
    // Arabic-Indic digits are digits; a keyword glued to a non-ASCII letter is no keyword.
    EXPECT_EQ(colourMarks(QString::fromUtf8("x = ١٢"), Language::python), "    nn");
    // The first "if" follows é at unit 0, so only the second one, at units 4 and 5, is a keyword.
    EXPECT_EQ(colourMarks(QString::fromUtf8("éif if"), Language::python), "    kk");
}

// A rule must keep colouring after a very long match or a failed one; the
// engine's limits must not end a rule early without a word.
TEST(SyntaxColoring, longStringsAndUnclosedQuotesDoNotStopARule) {
    const QString longRun(100'000, u'a');
    // 50,000 escaped quotes make a 100,000-unit body that never closes the string early.
    const QString escapes = QString("\\\"").repeated(50'000);
    for (const QString& body : {longRun, escapes}) {
        const QString text = "\"" + body + "\" if 'x' 7";
        const QString m = colourMarks(text, Language::python);
        // The body plus its two quotes is string; the rest, " if 'x' 7", comes out as blank,
        // keyword, blank, string, blank, number.
        EXPECT_EQ(m.left(body.size() + 2), QString(body.size() + 2, u's'));
        EXPECT_EQ(m.mid(body.size() + 2), " kk sss n");
    }
    // Triple-quoted and block comments of 100,000 characters.
    const QString triple = "\"\"\"" + longRun + "\"\"\" 1";
    // Everything except the trailing " 1" is string, followed by a blank and the number.
    EXPECT_EQ(colourMarks(triple, Language::python), QString(triple.size() - 2, u's') + " n");
    const QString block = "/*" + longRun + "*/ 1";
    EXPECT_EQ(colourMarks(block, Language::go), QString(block.size() - 2, u'/') + " n");

    // An unclosed quote, then a long text without quotes: everything after it still colours.
    QString code = "print(\"oops)\n";
    // Each line is 19 units, so about 95,000 units lie between the stray quote and the final line.
    for (int i = 0; i < 5'000; ++i)
        code += "if x: pass  # note\n";
    code += "return 3";
    const QString m = colourMarks(code, Language::python);
    // "return 3" must end as six keyword marks, a blank and a number.
    EXPECT_TRUE(m.endsWith("kkkkkk n")) << qPrintable(m.right(20));
    // An unclosed block comment and unclosed triple quotes leave later rules alone too.
    EXPECT_TRUE(colourMarks("/* open\n" + longRun + " func", Language::go).endsWith("kkkk"));
    EXPECT_TRUE(colourMarks("'''open\n" + longRun + " 5", Language::python).endsWith("n"));
}

// A run of 100,000 characters of one kind, then a number: the number is still
// coloured, whatever the run did to the rules before it.
TEST(SyntaxColoring, longRunsOfOneCharacterDoNotStopARule) {
    const qsizetype n = 100'000;
    // Runs of digits, letters, blanks, line breaks, backslashes, dollars, ".5" pairs and
    // underscores, each 100,000 units long.
    const QString runs[] = {QString(n, u'1') + "x",
                            QString(n, u'a'),
                            QString(n, u' '),
                            QString(n, u'\n'),
                            QString(n, u'\\'),
                            QString(n, u'$'),
                            QString(".5").repeated(n / 2),
                            QString(n, u'_')};
    for (Language language : {Language::python, Language::javascript, Language::rust, Language::c}) {
        for (const QString& run : runs) {
            const QString text = run + " 7";
            const HighlightSpans spans = SyntaxColoring::highlight(text, language);
            ASSERT_FALSE(spans.isEmpty());
            // The " 7" appended to each run puts the 7 at the last unit, which must be a one-unit
            // number span.
            EXPECT_EQ(spans.last(), (HighlightSpan{text.size() - 1, 1, HighlightRole::number}))
                << qPrintable(Languages::displayName(language)) << " after a run of "
                << qPrintable(run.left(2));
        }
    }
}

TEST(SyntaxColoring, loneSurrogatesDoNotStopColouring) {
    QString text = "let";
    // Units: 0 is the lone high surrogate, 1 to 3 are let, 5 to 7 are the string, 9 is the lone
    // low surrogate and 10 is the number; the surrogates stay unmarked.
    text.prepend(QChar(0xD800));
    text.append(" \"s\" ");
    text.append(QChar(0xDC00));
    text.append("1");
    EXPECT_EQ(colourMarks(text, Language::swift), " kkk sss  n");
}

TEST(SyntaxColoring, linesAloneMatchWholeTextOutsideMultiLineConstructs) {
    const QString text = "import os\n"
                         "def f(x):\n"
                         "    return \"a\" + 1  # c\n"
                         "s = '''doc\n"
                         "plain'''\n"
                         "while True: pass";
    const HighlightSpans whole = SyntaxColoring::highlight(text, Language::python);
    const QString wholeMarks = marks(whole, text.size());
    // Lines 1 and 2 are plain code: coloured alone they come out as in the whole text.
    const qsizetype from = text.indexOf("def");
    const qsizetype to = text.indexOf("\ns =");
    const QString lineMarks =
        marks(SyntaxColoring::highlightLines(text, Language::python, 1, 2), text.size());
    EXPECT_EQ(lineMarks.mid(from, to - from), wholeMarks.mid(from, to - from));
    // Nothing before the requested lines is coloured.
    EXPECT_EQ(lineMarks.left(from).trimmed(), QString());
    // Line 4 alone cannot know it sits in a triple-quoted string (best effort).
    const qsizetype line4 = text.indexOf("plain");
    const QString alone = marks(SyntaxColoring::highlightLines(text, Language::python, 4, 4), text.size());
    EXPECT_EQ(alone.mid(line4, 5), "     ");
    EXPECT_EQ(wholeMarks.mid(line4, 5), "sssss");
    // Out-of-range lines give nothing; the last line reaches the end of the text.
    EXPECT_TRUE(SyntaxColoring::highlightLines(text, Language::python, 9, 12).isEmpty());
    EXPECT_TRUE(SyntaxColoring::highlightLines(text, Language::python, 3, 2).isEmpty());
    const qsizetype last = text.indexOf("while");
    EXPECT_EQ(marks(SyntaxColoring::highlightLines(text, Language::python, 5, 5), text.size()).mid(last),
              wholeMarks.mid(last));
}

TEST(SyntaxColoring, sliceOffsetsAreInWholeTextUnits) {
    const QString text = "x = 1\ny = 22";
    // Only the 22 at units 10 and 11 falls in the slice that starts at 6; 99 reaches past the
    // 12-unit text. The 1 at unit 4 is not reported.
    const HighlightSpans spans = SyntaxColoring::highlightSlice(text, Language::python, 6, 99);
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans.first(), (HighlightSpan{10, 2, HighlightRole::number}));
}
