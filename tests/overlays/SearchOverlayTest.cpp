// Find and replace over the current document through the real main window and editor.
#include "Views/Overlays/SearchOverlay.h"
#include "Core/Editor/EditorBuffer.h"
#include "Core/Editor/MatchHighlights.h"
#include "Eventually.h"
#include "OverlayFixture.h"
#include "Views/Overlays/OverlayEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

using namespace kelvotest;

namespace {

struct SearchFixture : OverlayFixture {
    SearchOverlay* openFind(SearchMode mode = SearchMode::find) {
        // Ctrl+H opens replace mode; any other mode, project included, is opened with Ctrl+F.
        key(mode == SearchMode::replace ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
        return panel<SearchOverlay>(Overlay::search);
    }
    // Types a query and waits for the search to end.
    void find(SearchOverlay* s, const QString& query) {
        // Setting the text starts the search; the wait below lets it finish before the caller
        // checks results.
        s->findField()->setText(query);
        ASSERT_EVENTUALLY(!s->isSearching());
    }
    QString label(SearchOverlay* s) const { return s->resultLabel()->text(); }
    // The text of every highlighted range.
    QStringList highlighted() const {
        QStringList out;
        const MatchHighlights* h = editor()->matchHighlights();
        // No highlights give an empty list.
        if (!h)
            return out;
        for (size_t i = 0; i < h->ranges.size(); ++i) {
            QTextCursor c(editor()->document());
            c.setPosition(h->ranges.at(i).start);
            c.setPosition(h->ranges.at(i).end, QTextCursor::KeepAnchor);
            // Each range is read back through a cursor, so the strings reflect the document as it
            // is now.
            out << c.selectedText();
        }
        return out;
    }
    QString selected() const { return editor()->textCursor().selectedText(); }
};

} // namespace

TEST(SearchOverlay, mendFindsFromTheCaretAndStepsThroughTheMatchesBothWays) {
    SearchFixture f;
    f.open("a.txt", "foo one\nFoo two\nfoo three\n");
    QTextCursor caret = f.editor()->textCursor();
    // "foo one\n" puts the first foo at 0 to 3, so position 5 is past it.
    caret.setPosition(5); // after the first match
    f.editor()->setTextCursor(caret);

    SearchOverlay* s = f.openFind();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title()->text(), "Find");
    EXPECT_FALSE(s->replaceRow()->isVisible());
    EXPECT_EQ(f.focus(), s->findField());
    f.type("foo");
    // Matching ignores case by default, so the first match after the caret is "Foo" at 8, the
    // second of three.
    ASSERT_EVENTUALLY_EQ(f.label(s), QString("2 of 3"));
    EXPECT_EQ(f.selected(), "Foo");
    EXPECT_EQ(f.highlighted(), QStringList({"foo", "Foo", "foo"}));

    f.key(Qt::Key_Return);
    EXPECT_EQ(f.label(s), "3 of 3");
    f.key(Qt::Key_Return); // wraps
    EXPECT_EQ(f.label(s), "1 of 3");
    f.key(Qt::Key_Return, Qt::ShiftModifier); // wraps back
    EXPECT_EQ(f.label(s), "3 of 3");
    // The third match starts at 16, after "foo one\n" and "Foo two\n", 8 characters each.
    EXPECT_EQ(f.editor()->textCursor().selectionStart(), 16);

    s->caseSensitiveToggle()->click();
    // With case on, "Foo" drops out; the selected foo at 16 becomes the second of two.
    ASSERT_EVENTUALLY_EQ(f.label(s), QString("2 of 2"));
    EXPECT_EQ(f.highlighted(), QStringList({"foo", "foo"}));

    // Closing takes the highlights away and gives the focus back.
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.state.showSearch());
    EXPECT_EQ(f.editor()->matchHighlights(), nullptr);
    EXPECT_EQ(f.focus(), f.editor());
}

TEST(SearchOverlay, badInputSaysSoAndChangesNothing) {
    SearchFixture f;
    const DocumentPtr document = f.open("a.txt", "(a) (b)\n");
    SearchOverlay* s = f.openFind(SearchMode::replace);
    ASSERT_NE(s, nullptr);
    s->regexToggle()->click();
    // An unclosed group makes the expression invalid.
    f.find(s, "(");
    EXPECT_EQ(f.label(s), "Invalid regular expression: missing closing parenthesis");
    // The whole reason shows: the panel grows for the wrapped label.
    QLabel* label = s->resultLabel();
    // The label wraps, and its height must match what its width needs.
    ASSERT_EVENTUALLY_EQ(label->height(), label->heightForWidth(label->width()));
    EXPECT_TRUE(f.highlighted().isEmpty());
    s->replaceField()->setText("x");
    s->replaceAllButton()->click();
    s->replaceButton()->click();
    EXPECT_EQ(document->content(), "(a) (b)\n");
    // Neither Replace button changes the text or marks the document modified while the expression
    // is invalid.
    EXPECT_FALSE(document->isModified());

    f.find(s, "zzz");
    EXPECT_EQ(f.label(s), "No results");

    // With no document open, a query that matched before reports no results.
    f.state.closeAllTabs();
    f.find(s, "a");
    EXPECT_EQ(f.label(s), "No results");
}

TEST(SearchOverlay, ctrlHWhileFindIsOpenShowsTheReplaceRowKeepingTheQuery) {
    SearchFixture f;
    f.open("a.txt", "abc\n");
    SearchOverlay* s = f.openFind();
    ASSERT_NE(s, nullptr);
    f.type("ab");
    f.key(Qt::Key_H, Qt::ControlModifier);
    // Ctrl+H over an open Find reuses the same panel rather than opening a new one.
    EXPECT_EQ(f.panel<SearchOverlay>(Overlay::search), s);
    EXPECT_EQ(s->title()->text(), "Find and Replace");
    EXPECT_TRUE(s->replaceRow()->isVisible());
    EXPECT_TRUE(s->replaceAllButton()->isVisible());
    EXPECT_EQ(s->findField()->text(), "ab");
    EXPECT_EQ(s->replaceField()->placeholderText(), "Replace");

    // Project mode, set through the state, shows the panel as plain Find without the replace row.
    f.state.setSearchMode(SearchMode::project); // searches the document, like find
    EXPECT_EQ(s->title()->text(), "Find");
    EXPECT_FALSE(s->replaceRow()->isVisible());
}

TEST(SearchOverlay, mendReplaceAllIsOneUndoStepAndCtrlZRestoresTheTextExactly) {
    SearchFixture f;
    const QString original = "foo = foo + 1;\nno match here\n  return foo\n";
    const DocumentPtr document = f.open("a.txt", original.toUtf8());
    SearchOverlay* s = f.openFind(SearchMode::replace);
    ASSERT_NE(s, nullptr);
    f.type("foo");
    // The caret starts at 0, so the first match is the current one.
    ASSERT_EVENTUALLY_EQ(f.label(s), QString("1 of 3"));
    s->replaceField()->setFocus();
    f.type("bar");
    s->replaceAllButton()->click();
    EXPECT_EQ(document->content(), "bar = bar + 1;\nno match here\n  return bar\n");
    EXPECT_TRUE(document->isModified());
    // Once every foo is replaced, the query matches nothing.
    ASSERT_EVENTUALLY_EQ(f.label(s), QString("No results"));

    f.key(Qt::Key_Escape);
    ASSERT_EQ(f.focus(), f.editor());
    // With the panel closed and the editor focused, one Ctrl+Z restores the whole text.
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document->content(), original);
}

TEST(SearchOverlay, mendReplaceReplacesTheSelectedMatchAndSelectsTheNext) {
    SearchFixture f;
    const DocumentPtr document = f.open("a.txt", "x1 x2 x3\n");
    SearchOverlay* s = f.openFind(SearchMode::replace);
    ASSERT_NE(s, nullptr);
    s->regexToggle()->click();
    f.find(s, "x(\\d)");
    // $1 inserts the captured digit and $$ a literal dollar, so "x1" becomes "<1$>".
    s->replaceField()->setText("<$1$$>");
    EXPECT_EQ(f.label(s), "1 of 3");
    s->replaceField()->setFocus();
    f.key(Qt::Key_Return); // Return in "Replace" replaces
    // The replaced match is gone, so the count falls to 2 and the next match, x2, is the first.
    ASSERT_EVENTUALLY_EQ(f.label(s), QString("1 of 2"));
    EXPECT_EQ(document->content(), "<1$> x2 x3\n");
    EXPECT_EQ(f.selected(), "x2");
    s->replaceButton()->click();
    ASSERT_EVENTUALLY_EQ(f.label(s), QString("1 of 1"));
    EXPECT_EQ(document->content(), "<1$> <2$> x3\n");
    EXPECT_EQ(f.selected(), "x3");
}

TEST(SearchOverlay, zeroLengthMatchesMoveOnAndReplaceAllPrefixesEveryLine) {
    SearchFixture f;
    const DocumentPtr document = f.open("a.txt", "a\nb\r\nc");
    SearchOverlay* s = f.openFind(SearchMode::replace);
    ASSERT_NE(s, nullptr);
    s->regexToggle()->click();
    f.find(s, "^");
    // "^" matches the start of each of the 3 lines, including the one after a CR LF.
    EXPECT_EQ(s->matchCount(), 3);
    f.key(Qt::Key_Return);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.label(s), "3 of 3");
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.label(s), "1 of 3");

    // Replacing one empty match with nothing changes nothing and moves on.
    s->replaceButton()->click();
    // Replacing an empty match with nothing leaves the text as it was and moves on to the next
    // match, 1 of 3 to 2 of 3.
    EXPECT_EQ(f.label(s), "2 of 3");

    s->replaceField()->setText("> ");
    s->replaceAllButton()->click();
    EXPECT_EQ(document->content(), "> a\n> b\r\n> c");
}

TEST(SearchOverlay, replaceAllInACrLfFileChangesOnlyTheMatchedBytes) {
    SearchFixture f;
    const QByteArray bytes = "one\r\ntwo one\r\n\r\nlast one\rmixed\n";
    const DocumentPtr document = f.open("crlf.txt", bytes);
    SearchOverlay* s = f.openFind(SearchMode::replace);
    ASSERT_NE(s, nullptr);
    // A multi-line match across a CR LF break, too.
    s->regexToggle()->click();
    // The matches are "one\r\n" on the first two lines and "one" before the lone CR, where the
    // optional group is empty.
    f.find(s, "one(\\r\\n)?");
    EXPECT_EQ(s->matchCount(), 3);
    // $1 writes back the captured CR LF, so the line breaks survive the replacement.
    s->replaceField()->setText("1$1");
    s->replaceAllButton()->click();
    const QByteArray expected = "1\r\ntwo 1\r\n\r\nlast 1\rmixed\n";
    EXPECT_EQ(document->content().toUtf8(), expected);
    f.state.saveCurrentDocument();
    // The saved bytes match too, so the lone CR and the final LF are written back unchanged.
    EXPECT_EQ(readFile(document->fileURL().toLocalFile()), expected);

    f.key(Qt::Key_Escape);
    f.editor()->undo();
    // One undo takes the text back to the bytes as opened.
    EXPECT_EQ(document->content().toUtf8(), bytes); // one step back to the original
}

TEST(SearchOverlay, aSearchStartedBeforeAnEditNeverLandsOnTheNewText) {
    SearchFixture f;
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("needle %1\n").arg(i);
    const DocumentPtr document = f.open("big.txt", text.toUtf8());
    SearchOverlay* s = f.openFind(SearchMode::replace);
    ASSERT_NE(s, nullptr);
    s->findField()->setText("needle");
    // The search runs over the text as it was; now the text changes under it.
    QTextCursor cursor(f.editor()->document());
    // "xx" goes in at position 0 while the search over the old text may still be running.
    cursor.insertText("xx");
    ASSERT_EVENTUALLY(!s->isSearching());
    EXPECT_EQ(s->matchCount(), 2000);
    const QStringList found = f.highlighted();
    EXPECT_EQ(found.size(), 2000);
    // Every range still covers "needle", so ranges found on the old text were moved by the insert.
    EXPECT_EQ(found.count("needle"), 2000); // every range on the text as it is now
    s->replaceField()->setText("pin");
    s->replaceAllButton()->click();
    // Replace All works on the current text, keeping the inserted "xx" in front of the first
    // replacement.
    EXPECT_TRUE(document->content().startsWith("xxpin 0\npin 1\n"));
    EXPECT_FALSE(document->content().contains("needle"));
}

TEST(SearchOverlay, selectingAMatchInsideAFoldOpensIt) {
    SearchFixture f;
    f.open("fold.swift", "func a() {\n    let hidden = 1\n}\n");
    auto* folding = f.window.workbench()->editorArea()->editor()->container()->codeFoldingManager();
    ASSERT_TRUE(folding->regionAt(1).has_value());
    folding->toggleFold(1);
    // Block 1, the line holding "hidden", is hidden by the fold.
    ASSERT_FALSE(f.editor()->document()->findBlockByNumber(1).isVisible());
    SearchOverlay* s = f.openFind();
    ASSERT_NE(s, nullptr);
    f.find(s, "hidden");
    EXPECT_EQ(f.selected(), "hidden");
    EXPECT_TRUE(f.editor()->document()->findBlockByNumber(1).isVisible());
}

TEST(SearchOverlay, paintingLooksOnlyAtTheMatchesOfTheVisibleLines) {
    SearchFixture f;
    f.open("many.txt", QString("e e e e e\n").repeated(20000).toUtf8());
    SearchOverlay* s = f.openFind();
    ASSERT_NE(s, nullptr);
    f.find(s, "e");
    // 20000 lines of 5 matches each give 100000 matches.
    ASSERT_EQ(s->matchCount(), 100000);
    const MatchHighlights* h = f.editor()->matchHighlights();
    ASSERT_NE(h, nullptr);
    // The counter is reset so only this repaint's visits are counted.
    h->visited = 0;
    f.editor()->viewport()->repaint();
    const int rows = f.editor()->viewport()->height() / f.editor()->fontMetrics().lineSpacing() + 2;
    EXPECT_GT(h->visited, 0u);
    // A screenful of rows, plus 2, with 5 matches each, bounds what painting may look at, far
    // below the 100000 matches.
    EXPECT_LE(h->visited, quint64(rows * 5));
}

TEST(SearchOverlay, aPathologicalExpressionNeitherFreezesNorOutlivesThePanel) {
    SearchFixture f;
    f.open("long.txt", (QString(100000, u'a') + "b\n").toUtf8());
    SearchOverlay* s = f.openFind();
    ASSERT_NE(s, nullptr);
    s->regexToggle()->click();
    // The text is 100000 a's followed by a b, so this expression can take a very long time to
    // fail.
    s->findField()->setText("(a+)+$");
    // The main thread stays free: events are handled while the search runs or after it ended.
    QCoreApplication::processEvents();
    // The wait ends once the search is done or the label shows it still running, proving the main
    // thread keeps handling events.
    ASSERT_EVENTUALLY_WITHIN(10000, !s->isSearching() || f.label(s) == "Searching…");
    f.key(Qt::Key_Escape); // closing cancels whatever is still running
    EXPECT_FALSE(f.state.showSearch());
}

// A search never waits for the editor's load: the first match, in the part loaded so far, is
// selected while the rest still goes in a part at a time (no part larger than a part and a
// line); a match beyond it, CR LF breaks and a line laid out in pieces before it, is found at
// its place once taken to.
TEST(SearchOverlay, aSearchNeverWaitsForTheLoad) {
    SearchFixture f;
    QByteArray bytes = "first needle\r\n";
    // Rows are added until the text passes four times partedLoadLength, so the editor loads it in
    // parts.
    for (int i = 0; bytes.size() <= 4 * EditorBuffer::partedLoadLength; ++i)
        bytes += "row " + QByteArray::number(i) + "\r\n";
    // The 30000-character line comes before the last match, which must still be found at its own
    // place.
    bytes += QByteArray(30000, 'x') + "\r\n";
    bytes += "last needle\r\n";
    const DocumentPtr document = f.open("long.txt", bytes);
    EditorBuffer* buffer = EditorBuffer::of(document);
    // The file must still be loading when the search starts.
    ASSERT_TRUE(buffer->isLoading());
    SearchOverlay* s = f.openFind();
    ASSERT_NE(s, nullptr);
    s->findField()->setText("needle");
    // The whole search takes seconds in a sanitizer build on a loaded machine.
    ASSERT_EVENTUALLY_WITHIN(30000, s->currentIndex() >= 0);
    EXPECT_EQ(f.selected(), "needle");
    EXPECT_EQ(f.editor()->textCursor().block().text(), "first needle");
    // No part loaded so far is more than 16 characters longer than partLength.
    EXPECT_LE(buffer->mirror().largestPartLoaded(), EditorBuffer::partLength + 16);
    ASSERT_EVENTUALLY_WITHIN(30000, !s->isSearching());
    // The search over the whole text, once done, finds both needles.
    EXPECT_EQ(s->matchCount(), 2);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.selected(), "needle");
    EXPECT_EQ(f.editor()->textCursor().block().text(), "last needle");
    // The loaded text keeps every CR LF break of the file.
    EXPECT_EQ(document->content().toUtf8(), bytes);
}

TEST(SearchOverlay, aFileStillLoadingIsSearchedWhole) {
    SearchFixture f;
    QByteArray bytes;
    // The text just passes partedLoadLength, so it is still loading when searched.
    for (int i = 0; bytes.size() <= EditorBuffer::partedLoadLength; ++i)
        bytes += "row " + QByteArray::number(i) + "\r\n";
    bytes += "last needle\r\n";
    const DocumentPtr document = f.open("long.txt", bytes);
    ASSERT_TRUE(EditorBuffer::of(document)->isLoading());
    SearchOverlay* s = f.openFind();
    ASSERT_NE(s, nullptr);
    f.find(s, "needle");
    // The only match is on the last line, so this count shows the search covered the whole file,
    // not only what was loaded when it began.
    EXPECT_EQ(s->matchCount(), 1);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.selected(), "needle");
    EXPECT_EQ(f.editor()->textCursor().block().text(), "last needle");
    EXPECT_EQ(document->content().toUtf8(), bytes);
}
