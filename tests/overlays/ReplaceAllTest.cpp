// Replace All over every kind of line break, as one undo step, and what it costs the main
// thread: the lines coloured at once stay those on screen however many lines it touches.
#include "Core/Editor/EditorBuffer.h"
#include "Core/Editor/FoldDetectors.h"
#include "Core/Syntax/SyntaxColoring.h"
#include "Eventually.h"
#include "OverlayFixture.h"
#include "Views/Overlays/SearchOverlay.h"
#include "Views/StatusBar/DocumentLineCount.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolButton>

using namespace kelvotest;

namespace {

struct ReplaceFixture : OverlayFixture {
    EditorContainerView& container() const {
        return *window.workbench()->editorArea()->editor()->container();
    }
    SearchOverlay* openReplace() {
        key(Qt::Key_H, Qt::ControlModifier);
        return panel<SearchOverlay>(Overlay::search);
    }
    void find(SearchOverlay* s, const QString& query, bool regex = false) {
        if (s->regexToggle()->isChecked() != regex)
            s->regexToggle()->click();
        s->findField()->setText(query);
        ASSERT_EVENTUALLY(!s->isSearching());
    }
    void waitForPass() {
        container().startDeferredPassNow();
        ASSERT_EVENTUALLY_WITHIN(60000, !container().isDeferredPassPending());
        QCoreApplication::processEvents();
    }
    // Whether every character of block `number` shows the colour the whole-text rules give it.
    bool colouredAsWhole(int number) {
        QTextDocument* document = editor()->document();
        const QString text = document->toRawText();
        const HighlightSpans spans = SyntaxColoring::highlight(text, container().currentLanguage());
        const QTextBlock block = document->findBlockByNumber(number);
        const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
        const QColor plain = SyntaxHighlighter::color(container().theme(), HighlightRole::text);
        for (int i = 0; i < block.length() - 1; ++i) {
            const int at = block.position() + i;
            QColor want = plain;
            for (const HighlightSpan& span : spans) {
                if (span.start <= at && at < span.end())
                    want = SyntaxHighlighter::color(container().theme(), span.role);
            }
            QColor shown;
            for (const QTextLayout::FormatRange& range : formats) {
                if (i >= range.start && i < range.start + range.length)
                    shown = range.format.foreground().color();
            }
            if (shown != want)
                return false;
        }
        return true;
    }
};

struct BreakCase {
    const char* name;
    QByteArray bytes;
    QString query;
    bool regex;
    QString replacement;
    QByteArray expected;
};

// Every kind of line break stays as it was around and between the replaced text, with many
// lines as with few (an edit over many lines takes another way to its colours).
QByteArray many(const QByteArray& line, int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += line;
    return out;
}

} // namespace

TEST(ReplaceAll, keepsEveryLineBreakAndIsOneUndoStep) {
    const BreakCase cases[] = {
        {"crlf", "self.a\r\nx = self\r\n\r\nself\r\n", "self", false, "this",
         "this.a\r\nx = this\r\n\r\nthis\r\n"},
        {"loneCr", "self\rself self\r\rend", "self", false, "me", "me\rme me\r\rend"},
        {"mixed", "self\nself\r\nself\rself\u2028self\u0085self\x0c", "self", false, "this",
         "this\nthis\r\nthis\rthis\u2028this\u0085this\x0c"},
        {"longerAndShorter", "ab\r\nab ab\rab\n", "ab", false, "xyz", "xyz\r\nxyz xyz\rxyz\n"},
        {"acrossABreak", "a\r\nb\rc\r\n", "\\r\\n", true, ";", "a;b\rc;"},
        {"fullCaseFolding", "Straße STRASSE\r\nstrasse\r", "STRASSE", false, "road", "road road\r\nroad\r"},
        // Emptied lines between a lone CR and a line feed keep both breaks apart.
        {"emptiedBetweenALoneCrAndALineFeed", "a\rself\nb\rself\n\nc", "self", false, "", "a\r\rb\r\r\rc"},
        // A group that spans a break is written with the document's break (its first one).
        {"groupOverABreakInACrLfFile", "a\r\nb\nc\r\n", "(b\\n)c", true, "[$1]", "a\r\n[b\r\n]\r\n"},
        {"groupOverABreakInAnLfFile", "x\ny\r\nz\n", "(y\\r\\nz)", true, "<$1>", "x\n<y\nz>\n"},
        {"manyCrLfLines", many("    self.x = 1\r\n", 2500), "self", false, "this",
         many("    this.x = 1\r\n", 2500)},
        {"manyMixedLines", many("self\r\nself\rself\n", 900), "self", false, "it",
         many("it\r\nit\rit\n", 900)},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReplaceFixture f;
        const DocumentPtr document = f.open(QStringLiteral("%1.py").arg(c.name), c.bytes);
        SearchOverlay* s = f.openReplace();
        ASSERT_NE(s, nullptr);
        f.find(s, c.query, c.regex);
        ASSERT_GT(s->matchCount(), 0);
        s->replaceField()->setText(c.replacement);
        QTextDocument* text = f.editor()->document();
        ASSERT_FALSE(text->isUndoAvailable()); // the opened text is outside the history
        s->replaceAllButton()->click();
        EXPECT_EQ(document->content().toUtf8(), c.expected);
        f.state.saveCurrentDocument();
        EXPECT_EQ(readFile(document->fileURL().toLocalFile()), c.expected);

        f.editor()->undo(); // one step back to the opened text, and none further
        EXPECT_EQ(document->content().toUtf8(), c.bytes);
        EXPECT_FALSE(text->isUndoAvailable());
        f.editor()->redo();
        EXPECT_EQ(document->content().toUtf8(), c.expected);
    }
}

// Replace All and its undo touch every line of a long file; the lines coloured on the main
// thread at once are those around the screen, and the pass that follows brings every other
// line its colours (and the fold regions of the new text).
TEST(ReplaceAll, coloursAtOnceOnlyTheLinesOnScreen) {
    ReplaceFixture f;
    constexpr int lines = 6000;
    QByteArray bytes;
    for (int i = 0; i < lines / 3; ++i)
        bytes += "def f(self):\n    return self.x  # note\n\n";
    const DocumentPtr document = f.open("long.py", bytes);
    f.waitForPass();
    SearchOverlay* s = f.openReplace();
    ASSERT_NE(s, nullptr);
    f.find(s, "self");
    ASSERT_EQ(s->matchCount(), 2 * lines / 3);
    s->replaceField()->setText("\"me\"");

    const SyntaxHighlighter& highlighter = f.container().syntaxHighlighter();
    const int onScreen = f.editor()->viewport()->height() / f.editor()->fontMetrics().lineSpacing() + 2;
    // The screen and the margin around it, and the screen again should the view scroll.
    const int bound = 2 * onScreen + 2 * EditorContainerView::colouredMargin;
    qint64 before = highlighter.blocksExamined();
    const qsizetype scanned = DocumentLineCount::charactersScanned();
    s->replaceAllButton()->click(); // the edit and what it colours at once: no pass yet
    EXPECT_LE(highlighter.blocksExamined() - before, bound);
    EXPECT_EQ(DocumentLineCount::charactersScanned(), scanned); // the line count reads no text
    QCoreApplication::processEvents();
    EXPECT_TRUE(document->content().startsWith("def f(\"me\"):\n    return \"me\".x  # note\n\n"));
    // The lines on screen show their new colours (the replacement is a string) at once.
    EXPECT_TRUE(f.colouredAsWhole(f.editor()->firstVisibleBlock().blockNumber()));

    f.waitForPass();
    const int far = lines - 2;
    EXPECT_TRUE(f.colouredAsWhole(far));
    EXPECT_EQ(f.container().codeFoldingManager()->foldableRegions(),
              FoldDetectors::detect(document->content(), Language::python));

    f.key(Qt::Key_Escape);
    before = highlighter.blocksExamined();
    f.editor()->undo();
    EXPECT_LE(highlighter.blocksExamined() - before, bound);
    QCoreApplication::processEvents();
    EXPECT_EQ(document->content().toUtf8(), bytes);
    f.waitForPass();
    EXPECT_TRUE(f.colouredAsWhole(far));
    EXPECT_TRUE(f.colouredAsWhole(f.editor()->firstVisibleBlock().blockNumber()));
}
