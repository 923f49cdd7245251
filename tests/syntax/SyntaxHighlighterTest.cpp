/*
 * Checks that SyntaxHighlighter paints a QTextDocument with exactly the colours that
 * SyntaxColoring's whole-text spans give in the current theme. It does so by comparing the
 * foreground colour of each character, read back from each block's layout formats. The count
 * returned by highlight is how the tests see which blocks were painted: only blocks that changed,
 * every non-empty block after a theme change, and the one line an earlier highlightBlocks call got
 * wrong. Colouring must leave the document unmodified, with no undo step, no revision change and
 * no contentsChanged signal. Empty or null documents and out-of-range block requests give zero.
 */
#include "Core/Syntax/SyntaxHighlighter.h"
#include "Core/Syntax/SyntaxColoring.h"
#include "RoleMarks.h"

#include <QPlainTextDocumentLayout>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// The foreground colour of every character of the document, block by block
// (one entry per character, separators included as invalid colours).
QList<QColor> charColours(QTextDocument& document) {
    QList<QColor> colours;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // block.length() counts the block's trailing separator, so subtracting one leaves one
        // entry per visible character; a character outside every format range keeps an invalid
        // QColor.
        QList<QColor> line(block.length() - 1);
        // Reads the layout's own format ranges, not the character formats stored in the text.
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            for (int i = range.start; i < range.start + range.length; ++i)
                line[i] = range.format.foreground().color();
        colours += line;
        // No entry follows the last block, matching the raw text, which has no trailing separator.
        if (block.next().isValid())
            colours += QColor();
    }
    return colours;
}

// The colours the pure function's whole-text answer gives in `theme`.
QList<QColor> expectedColours(const QString& text, Language language, const EditorTheme& theme) {
    // Every character starts at the theme's text colour, so a character covered by no span expects
    // the base colour; where spans overlap, the later span's role wins.
    QList<QColor> colours(text.size(), SyntaxHighlighter::color(theme, HighlightRole::text));
    for (const HighlightSpan& span : SyntaxColoring::highlight(text, language))
        for (qsizetype i = span.start; i < span.end(); ++i)
            colours[i] = SyntaxHighlighter::color(theme, span.role);
    // Separators get an invalid colour so that indices and values line up with charColours.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == QChar::ParagraphSeparator)
            colours[i] = QColor();
    return colours;
}

// Owns the document under test; the layout is parented to the document, which therefore deletes
// it, and it is installed before setPlainText lays out the blocks.
struct Fixture {
    QTextDocument document;
    Fixture(const QString& text) {
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(text);
    }
};

// Six blocks: a block comment over blocks 0 and 1, a string, a line comment, a function, an empty
// block 4, and a line with a no-break space.
const QString sample = "/* a\n   b */ let x = \"s\"\n// c\nfunc f() { return 1 }\n\nvar \u00a0y = 2";

} // namespace

TEST(SyntaxHighlighter, wholeTextPassGivesExactlyTheRulesColours) {
    Fixture f(sample);
    SyntaxHighlighter highlighter;
    // Six blocks minus the empty one: a block with no characters gets no formats and is not
    // counted.
    EXPECT_EQ(highlighter.highlight(&f.document, Language::swift), f.document.blockCount() - 1); // empty line
    QString raw = sample;
    // toRawText holds QChar::ParagraphSeparator where the text had newlines, so the expected
    // colours are built on that form to keep the indices equal.
    raw.replace(u'\n', QChar::ParagraphSeparator);
    EXPECT_EQ(charColours(f.document), expectedColours(raw, Language::swift, EditorTheme::monokai()));
    // The block comment colours both of its lines.
    const QColor comment = EditorTheme::monokai().commentColor.toQColor();
    EXPECT_EQ(charColours(f.document).at(5), comment);
    EXPECT_EQ(charColours(f.document).at(sample.indexOf("*/")), comment);
}

TEST(SyntaxHighlighter, colouringIsNoEdit) {
    Fixture f(sample);
    f.document.setModified(false);
    // The spies record only signals emitted after this point, that is, during the two colouring
    // calls.
    QSignalSpy contents(&f.document, &QTextDocument::contentsChanged);
    QSignalSpy undo(&f.document, &QTextDocument::undoAvailable);
    const int revision = f.document.revision();
    SyntaxHighlighter highlighter;
    highlighter.highlight(&f.document, Language::swift);
    highlighter.highlightBlocks(&f.document, Language::swift, 0, 2);
    EXPECT_FALSE(f.document.isModified());
    EXPECT_FALSE(f.document.isUndoAvailable());
    EXPECT_EQ(f.document.availableUndoSteps(), 0);
    // The revision advances on any content edit, so an equal revision shows that no text was
    // touched.
    EXPECT_EQ(f.document.revision(), revision);
    EXPECT_EQ(contents.count(), 0);
    EXPECT_EQ(undo.count(), 0);
    // The raw length is unchanged, so the no-break space and every separator are still in place.
    EXPECT_EQ(f.document.toRawText().size(), sample.size());
}

TEST(SyntaxHighlighter, onlyBlocksWhoseColoursChangedAreReapplied) {
    Fixture f(sample);
    SyntaxHighlighter highlighter;
    highlighter.highlight(&f.document, Language::swift);
    // A second pass with nothing changed reapplies nothing.
    EXPECT_EQ(highlighter.highlight(&f.document, Language::swift), 0);

    // Typing on one line changes that line only.
    QTextCursor cursor(f.document.findBlockByNumber(3));
    // The line comment goes at the end of block 3, the func line, so only that block's colours
    // differ.
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(" // note");
    EXPECT_EQ(highlighter.highlight(&f.document, Language::swift), 1);

    // A block comment over the last lines recolours those lines; the empty line
    // among them has nothing to colour.
    QTextCursor open(f.document.findBlockByNumber(2));
    open.insertText("/*");
    QTextCursor close(&f.document);
    close.movePosition(QTextCursor::End);
    close.insertText("*/");
    // The count of 3 is blocks 2, 3 and 5; block 4 is empty.
    EXPECT_EQ(highlighter.highlight(&f.document, Language::swift), 3);
    EXPECT_EQ(charColours(f.document),
              expectedColours(f.document.toRawText(), Language::swift, EditorTheme::monokai()));
}

TEST(SyntaxHighlighter, themeChangeRecoloursEveryCharacter) {
    Fixture f(sample);
    SyntaxHighlighter highlighter;
    highlighter.highlight(&f.document, Language::swift);
    // setTheme changes no text, yet the next pass repaints every block with characters, because
    // the stored colours came from the old theme.
    highlighter.setTheme(EditorTheme::githubLight());
    EXPECT_EQ(highlighter.highlight(&f.document, Language::swift),
              f.document.blockCount() - 1); // empty block
    QString raw = sample;
    raw.replace(u'\n', QChar::ParagraphSeparator);
    EXPECT_EQ(charColours(f.document), expectedColours(raw, Language::swift, EditorTheme::githubLight()));
    // Base text takes the theme's text colour, not the widget's.
    EXPECT_EQ(charColours(f.document).at(sample.indexOf('=')),
              EditorTheme::githubLight().textColor.toQColor());
}

TEST(SyntaxHighlighter, blocksColouredAloneThenWholeTextRestoresExactColours) {
    // Blocks 0 to 2 lie inside one triple-quoted Python string; block 1, "plain x", holds no
    // quote, so read alone it looks like code.
    Fixture f("s = '''doc\nplain x\nend'''\nif y: pass");
    SyntaxHighlighter highlighter;
    highlighter.highlight(&f.document, Language::python);
    const QList<QColor> exact = charColours(f.document);
    const QColor base = EditorTheme::monokai().textColor.toQColor();
    const QColor string = EditorTheme::monokai().stringColor.toQColor();
    // The document position of block 1's first character is also its index in charColours, since
    // both count one entry per separator.
    const int plainInside = f.document.findBlockByNumber(1).position();
    EXPECT_EQ(exact.at(plainInside), string);

    // Per keystroke: the line alone looks like code...
    EXPECT_EQ(highlighter.highlightBlocks(&f.document, Language::python, 1, 1), 1);
    EXPECT_EQ(charColours(f.document).at(plainInside), base);
    // ...other lines are untouched...
    EXPECT_EQ(charColours(f.document).mid(0, plainInside), exact.mid(0, plainInside));
    // ...and the deferred whole-text pass puts back the exact colours.
    EXPECT_EQ(highlighter.highlight(&f.document, Language::python), 1);
    EXPECT_EQ(charColours(f.document), exact);
}

TEST(SyntaxHighlighter, outOfRangeRequestsAndEmptyDocumentsDoNothing) {
    Fixture f("");
    SyntaxHighlighter highlighter;
    EXPECT_EQ(highlighter.highlight(&f.document, Language::swift), 0);
    // A null document is accepted and counts as nothing painted.
    EXPECT_EQ(highlighter.highlight(nullptr, Language::swift), 0);
    // An empty document still has one empty block, block 0, so no block from 3 onward exists.
    EXPECT_EQ(highlighter.highlightBlocks(&f.document, Language::swift, 3, 9), 0);
    EXPECT_EQ(highlighter.highlightBlocks(&f.document, Language::swift, 1, 0), 0);
    // The lone block's format list stays empty, so none of the calls above wrote anything.
    EXPECT_TRUE(f.document.firstBlock().layout()->formats().isEmpty());
}

// What a rule's match is painted with in the Neon Kelvo theme (whose role colours all
// differ), by the theme's own table.
struct PaintedWord {
    Language language;
    const char* text;
    const char* word; // its first occurrence in text
    // The expected colour as a name string, turned into a QColor at the check.
    const char* colour;
};

TEST(SyntaxHighlighter, paintsEachRuleInItsThemeColour) {
    const PaintedWord cases[] = {
        {Language::swift, "x // note", "// note", "#6C6788"},       // commentColor
        {Language::swift, "x = \"str\"", "\"str\"", "#FF7BE5"},     // stringColor
        {Language::swift, "x = 42", "42", "#00CFFF"},               // numberColor
        {Language::swift, "return x", "return", "#D61CFF"},         // keywordColor
        {Language::swift, "x: String", "String", "#B8FF35"},        // typeColor
        {Language::swift, "go(1)", "go", "#33F5FF"},                // functionColor
        {Language::swift, "@State x", "@State", "#D7FF70"},         // attributeColor
        {Language::javascript, "f = a => a", "=>", "#F03DFF"},      // operatorColor
        {Language::shell, "echo $HOME", "$HOME", "#FF4FCF"},        // variableColor
        {Language::swift, "plain words", "plain words", "#F7F4FF"}, // textColor
    };
    SyntaxHighlighter highlighter;
    // One highlighter serves every case; its theme is set once, before the loop.
    highlighter.setTheme(EditorTheme::neonKelvo());
    for (const PaintedWord& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString word = QString::fromUtf8(c.word);
        Fixture f(text);
        highlighter.highlight(&f.document, c.language);
        const QList<QColor> colours = charColours(f.document);
        const qsizetype at = text.indexOf(word);
        // ASSERT ends the whole test if the word is missing, so the loop below never starts at
        // index -1.
        ASSERT_GE(at, 0) << c.text;
        for (qsizetype i = at; i < at + word.size(); ++i)
            EXPECT_EQ(colours.at(i), QColor(QString::fromLatin1(c.colour))) << c.text << " at " << i;
    }
}
