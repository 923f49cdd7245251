/*
 * Tests an editor view by showing documents in it, driving it with real key, mouse and wheel
 * events, and reading back character colours, fold regions, gutter rows, minimap pixels and caret
 * positions. Much of it turns on two-stage colouring: each keystroke colours its own line at once,
 * and a deferred whole-text pass later fixes colours that span lines and finds the fold regions.
 * settle() and waitForDeferredPass() let queued work run before an assertion. markup::place sets
 * the caret with "|" and a selection with brackets, and markup::render writes them back out.
 * Documents are separate objects that the view switches between, and each keeps its own text,
 * caret and undo history.
 */
#include "Core/Editor/CodeFoldingManager.h"
#include "Core/Editor/EditorMinimapView.h"
#include "Core/Editor/SimpleLineNumberView.h"
#include "Core/Syntax/SyntaxColoring.h"
#include "EditorMarkup.h"
#include "EditorTestSupport.h"
#include "Eventually.h"
#include "Services/NotificationHub.h"

#include <QScrollBar>
#include <QSignalSpy>

namespace {

const QString swiftSource = "import Foundation\n"
                            "\n"
                            "func greet() {\n"
                            "    let name = \"World\"\n"
                            "    print(name)\n"
                            "}\n";

TEST_F(EditorViewTest, aDocumentIsColouredAsSoonAsItIsShown) {
    show(makeDocument(swiftSource));
    EXPECT_EQ(textDocument().toPlainText(), swiftSource);
    // Offset 0 is the "i" of import; offset 7 is the "F" just past "import ".
    EXPECT_EQ(colourAt(0), themeColour(&EditorTheme::keywordColor)); // import
    EXPECT_EQ(colourAt(7), themeColour(&EditorTheme::textColor));    // Foundation
    EXPECT_EQ(colourAt(swiftSource.indexOf("\"World\"")), themeColour(&EditorTheme::stringColor));
    EXPECT_EQ(container().codeFoldingManager()->foldableRegions().size(), 1);
    // Loading a document into the view records no undo step.
    EXPECT_FALSE(textDocument().isUndoAvailable());
}

TEST_F(EditorViewTest, typingWritesTheDocumentAndColoursTheLineAtOnce) {
    const auto document = makeDocument(swiftSource);
    show(document);
    // The caret goes to offset 18, the start of the empty second line, since "import Foundation\n"
    // is 18 characters; colourAt(18) below is therefore the "v" of the typed "var".
    markup::place(textView(), "import Foundation\n|\n");
    QTest::keyClicks(&textView(), "var");
    EXPECT_EQ(document->content(), "import Foundation\nvar\nfunc greet() {\n    let name = \"World\"\n"
                                   "    print(name)\n}\n");
    EXPECT_TRUE(document->isModified());
    // The keystroke coloured its own line; the whole-text pass is still to come.
    EXPECT_EQ(colourAt(18), themeColour(&EditorTheme::keywordColor));
    EXPECT_TRUE(container().isDeferredPassPending());
    settle();
    EXPECT_EQ(document->cursorPosition(), (CursorPosition{2, 4, 0}));
}

TEST_F(EditorViewTest, theDeferredPassGivesExactlyTheWholeTextColours) {
    const auto document = makeDocument("x = 1\ny = 2\n*/\n");
    show(document);
    // Opening a block comment on the first line changes the lines below it too.
    markup::place(textView(), "|x = 1\n");
    QTest::keyClicks(&textView(), "/*");
    EXPECT_EQ(colourAt(8), themeColour(&EditorTheme::textColor)); // "y" of line 2, for now
    waitForDeferredPass();
    // The reference colours come from running the highlighter on the view's own raw text, so every
    // span it reports must match the view character by character.
    const QString text = textDocument().toRawText();
    const HighlightSpans spans = SyntaxColoring::highlight(text, Language::swift);
    for (const HighlightSpan& span : spans) {
        for (qsizetype i = span.start; i < span.end(); ++i) {
            // In the raw text a block boundary is a paragraph separator, which carries no
            // character format of its own, so it is skipped.
            if (text[i] != QChar::ParagraphSeparator)
                ASSERT_EQ(colourAt(int(i)), SyntaxHighlighter::color(themes.currentTheme(), span.role)) << i;
        }
    }
    EXPECT_EQ(colourAt(8), themeColour(&EditorTheme::commentColor));
}

TEST_F(EditorViewTest, aBurstOfEditsLeadsToOnePassAfterTheLast) {
    const auto document = makeDocument("");
    show(document);
    QSignalSpy folding(container().codeFoldingManager(), &CodeFoldingManager::foldStateChanged);
    // Four keys that together build a balanced brace pair; the short wait after each keeps the
    // edits a burst rather than separate pauses.
    for (const char* key : {"{", "\n", "\n", "}"}) {
        if (key[0] == '\n')
            QTest::keyClick(&textView(), Qt::Key_Return);
        else
            QTest::keyClicks(&textView(), key);
        // Each key leaves the pass pending again, and the check is repeated after every key.
        EXPECT_TRUE(container().isDeferredPassPending());
        QTest::qWait(20);
    }
    // Although the braces balance after the last key, fold regions are found only by the deferred
    // pass, so none exist yet.
    EXPECT_TRUE(container().codeFoldingManager()->foldableRegions().isEmpty());
    waitForDeferredPass();
    // The typed keys land as they are: no indentation and no auto-closing brace is added.
    EXPECT_EQ(document->content(), "{\n\n}");
    EXPECT_EQ(container().codeFoldingManager()->foldableRegions().size(), 1);
}

TEST_F(EditorViewTest, aThemeChangeWhileAPassIsPendingStillFindsTheFoldRegions) {
    const auto document = makeDocument("");
    show(document);
    QTest::keyClicks(&textView(), "{");
    QTest::keyClick(&textView(), Qt::Key_Return);
    QTest::keyClick(&textView(), Qt::Key_Return);
    QTest::keyClicks(&textView(), "}");
    // A pass must still be pending here, or the theme change below would prove nothing about it.
    ASSERT_TRUE(container().isDeferredPassPending());
    container().setTheme(EditorTheme::githubLight()); // colours the whole text at once
    waitForDeferredPass();
    // The whole-text recolouring from the theme change must not count as the pending pass: fold
    // regions still come once the pass runs.
    EXPECT_EQ(container().codeFoldingManager()->foldableRegions().size(), 1);
}

TEST_F(EditorViewTest, caretPositionsCountLinesAndColumns) {
    const auto document = makeDocument("a\nbc\nab\U0001F600x");
    show(document);
    const std::pair<const char*, CursorPosition> cases[] = {
        {"|a\nbc\nab", {1, 1, 0}},
        {"a\n|bc\nab", {2, 1, 0}},
        {"a\nbc\nab|", {3, 3, 0}},
        {"a\nb[c\na]b", {2, 2, 0}}, // a selection reports its start
    };
    for (const auto& [marked, expected] : cases) {
        markup::place(textView(), QString::fromUtf8(marked));
        settle();
        EXPECT_EQ(document->cursorPosition(), expected) << marked;
    }
    markup::place(textView(), QString::fromUtf8("a\nbc\nab\U0001F600|x"));
    settle();
    // Columns count UTF-16 units: "a" and "b" take one each and U+1F600 is a surrogate pair taking
    // two, so the "x" after it is at column 1 + 2 + 2 = 5.
    EXPECT_EQ(document->cursorPosition().column, 5); // the emoji counts two units
}

TEST_F(EditorViewTest, anOutsideChangeReplacesTheTextAtTheNextUpdateAndCanBeUndone) {
    const auto document = makeDocument("b\na\n");
    show(document);
    // setContent does not touch the view's text at once; the replacement waits for the next
    // update.
    document->setContent("a\nb\n{\n\n}\n"); // a menu command sorted and extended it
    EXPECT_EQ(textDocument().toPlainText(), "b\na\n");
    settle();
    EXPECT_EQ(textDocument().toPlainText(), "a\nb\n{\n\n}\n");
    // The new text is scanned for folds again: its "{\n\n}" yields one region.
    EXPECT_EQ(container().codeFoldingManager()->foldableRegions().size(), 1);
    // The outside replacement is recorded as one undo step, so undo restores the text from before
    // it.
    textView().undo();
    EXPECT_EQ(document->content(), "b\na\n");
}

TEST_F(EditorViewTest, publishedChangesInARowAreHandledOnce) {
    const auto document = makeDocument("one");
    show(document);
    QSignalSpy replaced(&textDocument(), &QTextDocument::contentsChanged);
    // Four published changes in a row: two texts, lesson info whose third and fourth values give
    // the lesson's start and end lines, and a language.
    document->setContent("two");
    document->setContent("three");
    document->setLessonInfo(LessonInfo{"slug", {}, 1, 1, {}, {}});
    document->setExplicitLanguage(Language::python);
    settle();
    EXPECT_EQ(textDocument().toPlainText(), "three");
    EXPECT_EQ(container().currentLanguage(), Language::python);
    EXPECT_EQ(container().lessonRegion(), (GutterGeometry::LineRange{1, 1}));
    // One replacement of the text (and one colouring notice), not one per change.
    EXPECT_LE(replaced.count(), 2);
    // The intermediate "two" never reached the view, so one undo goes straight back to "one".
    textView().undo();
    EXPECT_EQ(textDocument().toPlainText(), "one");
}

TEST_F(EditorViewTest, editsAndUndoStayWithTheirOwnDocument) {
    const auto a = makeDocument("alpha\n");
    const auto b = makeDocument("beta\n");
    show(a);
    markup::place(textView(), "alpha|\n");
    QTest::keyClicks(&textView(), "A");
    // Switching documents swaps in b's own text and its empty history; a's typed "A" is not
    // undoable here.
    view->setDocument(b);
    EXPECT_EQ(textDocument().toPlainText(), "beta\n");
    EXPECT_FALSE(textDocument().isUndoAvailable());
    markup::place(textView(), "|beta\n");
    QTest::keyClicks(&textView(), "B");
    settle();
    EXPECT_EQ(a->content(), "alphaA\n");
    EXPECT_EQ(b->content(), "Bbeta\n");
    EXPECT_TRUE(b->isModified());
    // Carets are kept per document: b's caret is after "B" (column 2), a's after "alphaA" (column
    // 7).
    EXPECT_EQ(b->cursorPosition(), (CursorPosition{1, 2, 0}));
    EXPECT_EQ(a->cursorPosition(), (CursorPosition{1, 7, 0}));
    // This undo acts on b only; a keeps its edit.
    textView().undo();
    EXPECT_EQ(b->content(), "beta\n");
    EXPECT_EQ(a->content(), "alphaA\n");
    view->setDocument(a);
    // Switching back restores a's caret where it was left.
    EXPECT_EQ(markup::render(textView(), a->content()), "alphaA|\n"); // its caret came back
    textView().undo();
    EXPECT_EQ(a->content(), "alpha\n");
    EXPECT_EQ(b->content(), "beta\n");
}

// The caret write from a's last placement is still queued when b is shown; it must land in a, not
// in the document current when it runs.
TEST_F(EditorViewTest, aQueuedCaretWriteGoesToTheDocumentItHappenedIn) {
    const auto a = makeDocument("one\ntwo\n");
    const auto b = makeDocument("x\n");
    show(a);
    markup::place(textView(), "one\ntw|o\n");
    view->setDocument(b); // before the queued write has run
    settle();
    EXPECT_EQ(a->cursorPosition(), (CursorPosition{2, 3, 0}));
    EXPECT_EQ(b->cursorPosition(), (CursorPosition{1, 1, 0}));
}

TEST_F(EditorViewTest, foldingHidesLinesWithoutTouchingTheText) {
    const auto document = makeDocument(swiftSource);
    show(document);
    auto& gutter = *container().lineNumberView();
    const auto rows = gutter.visibleRows();
    ASSERT_GE(rows.size(), 3);
    const GutterGeometry::Row funcRow = rows[2];
    ASSERT_EQ(funcRow.line, 3);
    // A click at x = 30 on that row does not fold; the click at x = 10 below does.
    QTest::mouseClick(&gutter, Qt::LeftButton, {}, QPoint(30, int(funcRow.top + 2)));
    EXPECT_TRUE(container().codeFoldingManager()->foldedRegionStartLines().isEmpty());
    QTest::mouseClick(&gutter, Qt::LeftButton, {}, QPoint(10, int(funcRow.top + 2)));
    EXPECT_EQ(container().codeFoldingManager()->foldedRegionStartLines(), QSet<int>{3});
    // Block numbers are 0-based: block 3 is "let name" and is hidden, while block 5, the closing
    // "}", stays visible.
    EXPECT_FALSE(textDocument().findBlockByNumber(3).isVisible());
    EXPECT_TRUE(textDocument().findBlockByNumber(5).isVisible());
    // Folding is not an edit: it adds nothing to the undo history.
    EXPECT_FALSE(textDocument().isUndoAvailable());

    // Typing on the visible start line keeps the hidden lines in the document.
    markup::place(textView(), "import Foundation\n\nfunc greet()| {\n");
    QTest::keyClicks(&textView(), "x");
    EXPECT_EQ(document->content(), QString(swiftSource).replace("greet()", "greet()x"));
    // The placeholder shown for a folded region is drawn only and never enters the document's
    // content.
    EXPECT_FALSE(document->content().contains(EditorTextView::foldPlaceholder()));
    EXPECT_EQ(container().codeFoldingManager()->foldedRegionStartLines(), QSet<int>{3});

    // A caret that lands on a hidden line opens the fold.
    markup::place(textView(), "import Foundation\n\nfunc greetx() {\n    let| name");
    EXPECT_TRUE(container().codeFoldingManager()->foldedRegionStartLines().isEmpty());
    EXPECT_TRUE(textDocument().findBlockByNumber(3).isVisible());
}

TEST_F(EditorViewTest, anotherTextOrDocumentClearsTheFoldState_Mend) {
    const auto a = makeDocument("{\n1\n2\n}\n");
    const auto b = makeDocument("{\nb\n}\n");
    show(a);
    // Folds the region that starts on block 1 of "{\n1\n2\n}\n", hiding its inner lines.
    container().toggleFold(1);
    ASSERT_FALSE(textDocument().findBlockByNumber(1).isVisible());
    view->setDocument(b);
    // Showing b and then a again resets the fold state rather than restoring a's fold.
    view->setDocument(a);
    EXPECT_TRUE(container().codeFoldingManager()->foldedRegionStartLines().isEmpty());
    EXPECT_TRUE(textDocument().findBlockByNumber(1).isVisible());
    container().toggleFold(1);
    // An outside replacement of the text also drops any fold that was set.
    a->setContent("{\nx\ny\n}\n");
    settle();
    EXPECT_TRUE(container().codeFoldingManager()->foldedRegionStartLines().isEmpty());
    EXPECT_TRUE(textDocument().findBlockByNumber(1).isVisible());
}

TEST_F(EditorViewTest, lessonBandFollowsTheDocument) {
    const auto lesson = makeDocument("1\n2\n3\n4\n5\n6\n7\n8\n");
    lesson->setLessonInfo(LessonInfo{"intro", {}, 3, 7, {}, {}});
    const auto plain = makeDocument("x\n");
    show(lesson);
    EXPECT_EQ(container().lineNumberView()->lessonRegion(), (GutterGeometry::LineRange{3, 7}));
    view->setDocument(plain);
    EXPECT_FALSE(container().lineNumberView()->lessonRegion().has_value());
    // A range whose start is after its end yields no band at all.
    lesson->setLessonInfo(LessonInfo{"intro", {}, 7, 3, {}, {}}); // ends before it starts
    view->setDocument(lesson);
    EXPECT_FALSE(container().lineNumberView()->lessonRegion().has_value());
}

TEST_F(EditorViewTest, gutterNumbersOnlyLinesThatHoldText) {
    // An empty text, and the empty line after a final line break, hold no character: no number.
    auto numbers = [this] {
        QList<int> out;
        for (const GutterGeometry::Row& row : container().lineNumberView()->visibleRows())
            out << row.shownNumber();
        return out;
    };
    show(makeDocument(""));
    EXPECT_EQ(numbers(), QList<int>{});
    QString fourteen;
    for (int i = 1; i <= 14; ++i)
        fourteen += QString("let v%1 = %1\n").arg(i);
    view->setDocument(makeDocument(fourteen));
    QList<int> oneToFourteen;
    for (int i = 1; i <= 14; ++i)
        oneToFourteen << i;
    EXPECT_EQ(numbers(), oneToFourteen);
    view->setDocument(makeDocument("a\r\n\nb"));
    // "\r\n" counts as one line break, so three lines hold "a", nothing and "b"; the empty middle
    // line still gets its number.
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3})); // an empty line inside the text has its number
    view->setDocument(makeDocument("a\r\n"));
    // The empty line after the final "\r\n" shows no number.
    EXPECT_EQ(numbers(), QList<int>{1});
    // Typing on the empty last line gives it its number.
    markup::place(textView(), "a\n|");
    QTest::keyClicks(&textView(), "b");
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
    // The paint takes the same rows: nothing is drawn beside the empty line.
    view->setDocument(makeDocument(""));
    // Every pixel in the top 30 rows of the gutter must be background colour, so neither a number
    // nor a marker is drawn for the empty text.
    const QImage gutter = container().lineNumberView()->grab().toImage();
    const QColor background = container().lineNumberView()->backgroundColor;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < gutter.width(); ++x)
            ASSERT_EQ(gutter.pixelColor(x, y).rgb(), background.rgb()) << x << "," << y;
}

TEST_F(EditorViewTest, layoutPlacesGutterTextAndMinimap) {
    show(makeDocument("x"));
    // The window is 800 by 340: a 55-wide gutter, an 80-wide minimap at x = 720, and the text view
    // between them, 800 - 55 - 80 = 665 wide.
    EXPECT_EQ(container().lineNumberView()->geometry(), QRect(0, 0, 55, 340));
    EXPECT_EQ(textView().geometry(), QRect(55, 0, 665, 340));
    EXPECT_EQ(container().minimapView()->geometry(), QRect(720, 0, 80, 340));
    view->setShowMinimap(false);
    // Without the minimap the text view takes its 80 pixels: 665 + 80 = 745.
    EXPECT_EQ(textView().geometry(), QRect(55, 0, 745, 340));
    EXPECT_FALSE(container().minimapView()->isVisible());
    view->setShowLineNumbers(false);
    // Without the gutter too, the text view fills the whole 800.
    EXPECT_EQ(textView().geometry(), QRect(0, 0, 800, 340));
}

TEST_F(EditorViewTest, minimapClicksScrollTheLineIntoTheMiddle) {
    QString text;
    for (int i = 1; i <= 300; ++i)
        text += QString("line %1\n").arg(i);
    // 300 lines plus the empty line after the last break make 301 blocks, which is the count the
    // scale is taken for below.
    show(makeDocument(text, Language::plainText));
    auto& minimap = *container().minimapView();
    const double rowHeight = QFontMetricsF(textDocument().defaultFont()).lineSpacing();
    const int centred = int(99 - textView().viewport()->height() / 2 / rowHeight);
    // Line 100 in a minimap of 340 (scale 330 / 903): y = 99 x 3 x scale + 5.
    const double scale = MinimapGeometry::scale(minimap.height(), 301);
    QTest::mouseClick(&minimap, Qt::LeftButton, {}, QPoint(40, int(std::ceil(99 * 3 * scale + 5))));
    EXPECT_EQ(textView().verticalScrollBar()->value(), centred); // line 100 is row 99
    QTest::mouseClick(&minimap, Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_EQ(textView().verticalScrollBar()->value(), 0);
    EXPECT_EQ(minimap.visibleLines().first, 0);

    minimap.resize(80, 10); // no room for bars: a click picks line 1
    int picked = 0;
    // The callback receives the 1-based line the click picked.
    minimap.onLineSelected = [&picked](int line) { picked = line; };
    QTest::mouseClick(&minimap, Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_EQ(picked, 1);
}

TEST_F(EditorViewTest, typingRedrawsTheBarOfItsLineAtOnce) {
    show(makeDocument("x\nplain\n", Language::plainText));
    settle();
    auto& minimap = *container().minimapView();
    // The scale is taken for the current block count, and barTop(0, scale) + 1 samples a row
    // inside the first line's bar.
    const double scale = MinimapGeometry::scale(minimap.height(), textDocument().blockCount());
    const int y = int(MinimapGeometry::barTop(0, scale)) + 1;
    const QColor before = minimap.grab().toImage().pixelColor(5, y); // "x": 1.2 points, x = 5 is beyond it
    // barsDrawn() counts bars the minimap has drawn, so the difference after typing shows how many
    // were redrawn.
    const qint64 drawn = minimap.barsDrawn();
    markup::place(textView(), "x|\nplain\n");
    QTest::keyClicks(&textView(), "yzzz");
    // Four keys on the first line redraw only that line's bar, one each, and schedule no full
    // redraw.
    EXPECT_EQ(minimap.barsDrawn() - drawn, 4); // the edited line's bar, once per key
    EXPECT_FALSE(minimap.isFullRedrawPending());
    // The bar has grown past x = 5, so the sampled pixel has changed.
    EXPECT_NE(minimap.grab().toImage().pixelColor(5, y), before);
}

TEST_F(EditorViewTest, newLinesRedrawEveryBarOnceTheEditsPause) {
    QString text;
    // More lines than immediateRedrawLines, so a change that moves every bar cannot be redrawn
    // within a keystroke.
    for (int i = 0; i < EditorMinimapView::immediateRedrawLines + 10; ++i)
        text += "line\n";
    show(makeDocument(text, Language::plainText));
    settle();
    auto& minimap = *container().minimapView();
    // A grab first, so that any redraw already due is done before the count is taken.
    minimap.grab();
    const qint64 drawn = minimap.barsDrawn();
    markup::place(textView(), "|line\n");
    QTest::keyClick(&textView(), Qt::Key_Return);
    QTest::keyClick(&textView(), Qt::Key_Return);
    EXPECT_EQ(minimap.barsDrawn(), drawn); // every bar moves: not redrawn per keystroke
    EXPECT_TRUE(minimap.isFullRedrawPending());
    ASSERT_EVENTUALLY(!minimap.isFullRedrawPending()); // the pass after the edits drew them
    // The full redraw leaves bars for every block, including the two new lines.
    EXPECT_EQ(minimap.barsLineCount(), textDocument().blockCount());
}

TEST_F(EditorViewTest, minimapBarsTakeTheColourOfTheirLinesStyle) {
    // One line per style: keyword, comment, string, plain.
    const QStringList lines{"def f(x):", "# note", "s = \"a\"", "value"};
    show(makeDocument(lines.join('\n') + '\n', Language::python));
    settle();
    auto& minimap = *container().minimapView();
    const QImage image = minimap.grab().toImage();
    const double scale = MinimapGeometry::scale(minimap.height(), textDocument().blockCount());
    for (int i = 0; i < lines.size(); ++i) {
        // Samples one row inside each line's bar.
        const int y = int(MinimapGeometry::barTop(i, scale)) + 1;
        // What is under the bar: the same row beyond the end of every bar.
        const QColor under = image.pixelColor(minimap.width() - 4, y);
        const QColor colour = EditorMinimapView::lineColor(minimap.theme(), lines[i]);
        const double a = colour.alphaF();
        // Blends a bar colour of alpha a over the colour beneath it; with a = 0.5, a top red of
        // 1.0 over 0.0 gives lround(127.5) = 128.
        auto mix = [a](double top, double bottom) {
            return int(std::lround((top * a + bottom * (1 - a)) * 255));
        };
        const QColor bar = image.pixelColor(5, y);
        // The tolerance of 3 allows for rounding in the painter's blending.
        EXPECT_NEAR(bar.red(), mix(colour.redF(), under.redF()), 3) << lines[i].toStdString();
        EXPECT_NEAR(bar.green(), mix(colour.greenF(), under.greenF()), 3) << lines[i].toStdString();
        EXPECT_NEAR(bar.blue(), mix(colour.blueF(), under.blueF()), 3) << lines[i].toStdString();
    }
}

TEST_F(EditorViewTest, minimapDrawsTheBarsOfANewTextOfTheSameShape) {
    // "abcd\n" and "# ab\n" have the same length and line count, so a minimap that redraws only
    // when the shape changes would keep the old bars.
    const auto first = makeDocument("abcd\n", Language::python);
    show(first);
    settle();
    auto& minimap = *container().minimapView();
    const double scale = MinimapGeometry::scale(minimap.height(), textDocument().blockCount());
    const int y = int(MinimapGeometry::barTop(0, scale)) + 1;
    // The plain-text bar colour of "abcd", to compare against the comment bars below.
    const QColor plain = minimap.grab().toImage().pixelColor(5, y);
    view->setDocument(makeDocument("# ab\n", Language::python));
    settle();
    EXPECT_NE(minimap.grab().toImage().pixelColor(5, y), plain);
    // The first document's own text is replaced with one of the same length before it is shown
    // again; its bars must follow the new text.
    first->setContent("# ab\n"); // a replaced text of the same length
    view->setDocument(first);
    settle();
    EXPECT_NE(minimap.grab().toImage().pixelColor(5, y), plain);
}

TEST_F(EditorViewTest, theMinimapNeverShowsTheBarsOfTheDocumentShownBefore) {
    // Both texts are long enough for their bars to be drawn off the main thread.
    const int lines = EditorMinimapView::immediateRedrawLines + 500;
    const auto comments = makeDocument(QString("// a comment line\n").repeated(lines), Language::swift);
    const auto plain = makeDocument(QString("value\n").repeated(lines), Language::swift);
    show(comments);
    waitForDeferredPass();
    auto& minimap = *container().minimapView();
    const double scale = MinimapGeometry::scale(minimap.height(), lines + 1);
    const QPoint bar(5, int(MinimapGeometry::barTop(10, scale)) + 1);
    const QColor commentBar = minimap.grab().toImage().pixelColor(bar);
    const QColor plainBar = [&] {
        view->setDocument(plain);
        waitForDeferredPass();
        return minimap.grab().toImage().pixelColor(bar);
    }();
    ASSERT_NE(commentBar, plainBar);

    // Back to the comments (a closed tab makes another document current the same way): until
    // its own bars are drawn, nothing stands in for them.
    view->setDocument(comments);
    // Right after switching back, the pixel must not still show the plain document's bar, though
    // the comment bar may not be drawn yet.
    EXPECT_NE(minimap.grab().toImage().pixelColor(bar), plainBar);
    waitForDeferredPass();
    EXPECT_EQ(minimap.grab().toImage().pixelColor(bar), commentBar);
}

TEST_F(EditorViewTest, focusEditorPutsTheCaretAtTheStart) {
    show(makeDocument("abc\ndef"));
    markup::place(textView(), "abc\nde|f");
    // Posting focusEditor through the shared hub is expected to move the caret to the start and
    // give the text view focus.
    NotificationHub::shared().post(NotificationName::focusEditor);
    settle();
    EXPECT_EQ(markup::render(textView(), "abc\ndef"), "|abc\ndef");
    EXPECT_TRUE(textView().hasFocus());
}

TEST_F(EditorViewTest, aThemeChangeRecoloursTextAndSurfaces) {
    show(makeDocument(swiftSource));
    themes.setTheme(EditorTheme::githubLight());
    settle();
    EXPECT_EQ(colourAt(0), EditorTheme::githubLight().keywordColor.toQColor());
    EXPECT_EQ(textView().backgroundColor(), EditorTheme::githubLight().backgroundColor.toQColor());
    EXPECT_EQ(textView().caretColor(), EditorTheme::githubLight().cursorColor.toQColor());
    EXPECT_EQ(container().lineNumberView()->backgroundColor,
              EditorTheme::githubLight().gutterColor.toQColor());
    EXPECT_EQ(container().minimapView()->theme(), EditorTheme::githubLight());
    // Selection colour has an alpha of 0.4 whatever the theme is.
    EXPECT_EQ(EditorTextView::selectionColor().alphaF(), 0.4f);
}

TEST_F(EditorViewTest, theCaretIsPaintedInTheThemeCursorColour) {
    show(makeDocument("abc"));
    themes.setTheme(EditorTheme::neonKelvo());
    settle();
    // The window is activated and the text view focused so that the caret is painted.
    view->activateWindow();
    textView().setFocus();
    markup::place(textView(), "a|bc");
    const QRectF caret = textView().caretRect();
    ASSERT_FALSE(caret.isEmpty());
    const QColor expected = EditorTheme::neonKelvo().cursorColor.toQColor();
    bool seen = false;
    // The caret blinks, so the viewport is grabbed up to 40 times, 30 ms apart, until one grab
    // shows it.
    for (int attempt = 0; attempt < 40 && !seen; ++attempt) { // the caret blinks
        const QImage image = textView().viewport()->grab().toImage();
        // Scans the caret's rectangle, widened by one pixel on each side, along its middle row.
        for (int x = int(caret.left()) - 1; x <= int(caret.right()) + 1; ++x)
            seen = seen || image.pixelColor(x, int(caret.center().y())) == expected;
        if (!seen)
            QTest::qWait(30);
    }
    EXPECT_TRUE(seen);
}

TEST_F(EditorViewTest, theSelectionKeepsTheSyntaxColours) {
    show(makeDocument("import x"));
    markup::place(textView(), "[import] x");
    // The unselected image is grabbed with only the caret placed, before the selection is set.
    const QImage plain = [&] {
        markup::place(textView(), "|import x");
        return textView().viewport()->grab().toImage();
    }();
    markup::place(textView(), "[import] x");
    const QImage selected = textView().viewport()->grab().toImage();
    // Some pixel of the selected word is still drawn in a colour close to the keyword colour.
    const QColor keyword = themeColour(&EditorTheme::keywordColor);
    bool keywordPixel = false;
    for (int x = 0; x < 60 && !keywordPixel; ++x) {
        for (int y = 0; y < 20 && !keywordPixel; ++y) {
            const QColor c = selected.pixelColor(x, y);
            // A pixel counts when it is strongly red and weakly green in the selected image and is
            // exactly the keyword colour in the unselected one.
            keywordPixel = c.red() > 200 && c.green() < 120 && plain.pixelColor(x, y) == keyword;
        }
    }
    EXPECT_TRUE(keywordPixel);
}

} // namespace

namespace {

TEST_F(EditorViewTest, aPointingHandShowsOverFoldArrowsOnly) {
    show(makeDocument("{\n1\n}\nplain\n"));
    auto& gutter = *container().lineNumberView();
    const auto rows = gutter.visibleRows();
    ASSERT_GE(rows.size(), 4);
    // x = 10 on row 0, the "{" line that opens a region, is over the fold arrow.
    QTest::mouseMove(&gutter, QPoint(10, int(rows[0].top + 2)));
    EXPECT_EQ(gutter.cursor().shape(), Qt::PointingHandCursor);
    // x = 30 on the same row is beside the arrow, so the normal cursor shows.
    QTest::mouseMove(&gutter, QPoint(30, int(rows[0].top + 2)));
    EXPECT_NE(gutter.cursor().shape(), Qt::PointingHandCursor);
    // Row 3, "plain", opens no region, so there is no arrow at x = 10 there either.
    QTest::mouseMove(&gutter, QPoint(10, int(rows[3].top + 2)));
    EXPECT_NE(gutter.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(EditorViewTest, documentsOutliveTheirViewAndShowInTheNextOne) {
    const auto a = makeDocument("let a = 1\n");
    const auto b = makeDocument("let b = 2\n");
    show(a);
    markup::place(textView(), "let a = 1|\n");
    QTest::keyClicks(&textView(), "0");
    view->setDocument(b);
    // Destroys the view while both documents live on; show(a) then builds a new view for a.
    view.reset();
    show(a);
    EXPECT_EQ(textDocument().toPlainText(), "let a = 10\n");
    // The new view colours the carried-over text as soon as it shows it.
    EXPECT_EQ(colourAt(0), themeColour(&EditorTheme::keywordColor));
    textView().undo(); // the history came along
    EXPECT_EQ(a->content(), "let a = 1\n");
    view->setDocument(b);
    EXPECT_EQ(textDocument().toPlainText(), "let b = 2\n");
}

} // namespace

namespace {

// Alt (not AltGr), Super and Meta make command chords: they never type their letter.
struct ChordCase {
    // Used as the suffix of each generated test's name.
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char16_t* text; // what the key event carries
    // The expected text with "|" at the caret after the key event.
    const char16_t* after;
};

// Runs one typing test per entry of chordCases below.
class EditorChords : public EditorViewTest, public testing::WithParamInterface<ChordCase> {};

TEST_P(EditorChords, typeOnlyPlainAndShiftedAndAltGrCharacters) {
    const auto document = makeDocument("ab", Language::plainText);
    show(document);
    markup::place(textView(), "a|b");
    // As a keyboard sends it: the chord's key event carries the letter's text.
    const QString text = QString::fromUtf16(GetParam().text);
    // Raw key events that carry both the modifiers and the text, so the view must decide from the
    // modifiers whether to type.
    QKeyEvent press(QEvent::KeyPress, GetParam().key, GetParam().modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, GetParam().key, GetParam().modifiers, text);
    QCoreApplication::sendEvent(&textView(), &press);
    QCoreApplication::sendEvent(&textView(), &release);
    settle();
    EXPECT_EQ(markup::render(textView(), document->content()), QString::fromUtf16(GetParam().after));
}

// The plain and Shift entries type their text, the Alt, Alt+Shift and Meta entries leave "a|b"
// unchanged, and the AltGr entry types "@".
const ChordCase chordCases[] = {
    {"plainLetterTypes", Qt::Key_F, Qt::NoModifier, u"f", u"af|b"},
    {"shiftedLetterTypes", Qt::Key_F, Qt::ShiftModifier, u"F", u"aF|b"},
    {"altLetterTypesNothing", Qt::Key_F, Qt::AltModifier, u"f", u"a|b"},
    {"altShiftLetterTypesNothing", Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier, u"F", u"a|b"},
    {"superLetterTypesNothing", Qt::Key_Q, Qt::MetaModifier, u"q", u"a|b"},
    // AltGr reaches the application as a level shift, not as Alt: its characters type.
    {"altGrCharacterTypes", Qt::Key_At, Qt::GroupSwitchModifier, u"@", u"a@|b"},
};

// Names each generated test after its case.
INSTANTIATE_TEST_SUITE_P(Cases, EditorChords, testing::ValuesIn(chordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line far longer than the colouring of one block reaches: laid out in pieces, it is
// coloured all along, and typing and undoing in it leave the text byte for byte as it was.
TEST_F(EditorViewTest, aVeryLongLineIsColouredAllAlongAndEditsExactly) {
    QString line;
    // Repeats the chunk until the line is at least three times colourLimit long.
    while (line.size() < 3 * SyntaxHighlighter::colourLimit)
        line += "let x = \"s\" // c ";
    // CRLF breaks and a short second line; the undo check at the end compares bytes, so these
    // breaks must survive.
    const QString original = line + "\r\nlet y = 1\r\n";
    const auto document = makeDocument(original);
    show(document);
    waitForDeferredPass();
    // The first string literal that starts at or after colourLimit within the line.
    const int pastLimit = int(line.indexOf("\"s\"", SyntaxHighlighter::colourLimit));
    EXPECT_EQ(colourAt(0), themeColour(&EditorTheme::keywordColor));
    EXPECT_EQ(colourAt(int(line.indexOf("\"s\""))), themeColour(&EditorTheme::stringColor));
    // The line comes first, so only its pieces' separators lie before the position.
    int documentPastLimit = pastLimit;
    // Each block that ends at or before the target adds one separator position that the plain line
    // does not have; if the target lies in the third piece, two separators precede it and the
    // offset grows by 2.
    for (QTextBlock b = textDocument().firstBlock(); b.position() + b.length() <= documentPastLimit;
         b = b.next())
        ++documentPastLimit;
    EXPECT_EQ(colourAt(documentPastLimit), themeColour(&EditorTheme::stringColor));

    // The first "ab" goes right after the first string literal, near the start of the line.
    markup::place(textView(), "let x = \"s\" |");
    QTest::keyClicks(&textView(), "ab");
    QTextCursor cursor = textView().textCursor();
    // The second edit lands past colourLimit, in a later piece of the line.
    cursor.setPosition(documentPastLimit);
    textView().setTextCursor(cursor);
    QTest::keyClicks(&textView(), "cd");
    // Four typed characters: "ab" and "cd".
    EXPECT_EQ(document->content().size(), original.size() + 4);
    EXPECT_TRUE(document->content().startsWith("let x = \"s\" ab// c let"));
    waitForDeferredPass();
    // Undoes every step, including any made by the pass.
    while (textDocument().isUndoAvailable())
        textView().undo();
    EXPECT_EQ(document->content().toUtf8(), original.toUtf8());
}

// Three-line functions, enough to be loaded in parts.
QString functionsPastPartedLoading(const QString& lineBreak) {
    QString text;
    // Appends three-line functions until the text is longer than partedLoadLength; each function
    // opens one brace region, so the fold count expected later is the line count divided by 3.
    for (int i = 0; text.size() <= EditorBuffer::partedLoadLength; ++i)
        text += QStringLiteral("func f%1() {%2    return %1%2}%2").arg(i).arg(lineBreak);
    return text;
}

// A text too long to load at once shows its first lines coloured at once and takes the rest
// a part per turn of the event loop. Meanwhile its document's content (what saving writes) is
// the whole text; once all is in, it edits, folds and undoes as any.
TEST_F(EditorViewTest, aLongTextIsShownAtOnceAndLoadedInParts) {
    const QString original = functionsPastPartedLoading("\r\n");
    // Every function ends with a line break, so this is the number of lines holding text, three
    // per function.
    const int lines = int(original.count(u'\n'));
    const auto document = makeDocument(original);
    showWithoutWaiting(document);
    EditorBuffer& buffer = *container().buffer();
    ASSERT_TRUE(buffer.isLoading());
    // Only part of the text is in the view at first, fewer than a quarter of its lines.
    EXPECT_LT(textDocument().blockCount(), lines / 4);
    // The buffer's mirror already holds every line, plus the empty one after the final break.
    EXPECT_EQ(buffer.mirror().lineCount(), lines + 1);
    EXPECT_EQ(colourAt(0), themeColour(&EditorTheme::keywordColor)); // func
    EXPECT_FALSE(document->isModified());
    // The document's content is the whole text, byte for byte, while the view holds only part of
    // it.
    EXPECT_EQ(document->content().toUtf8(), original.toUtf8());

    // Scrolled while loading, the lines on screen are coloured.
    ASSERT_EVENTUALLY(textDocument().blockCount() > 1600);
    ASSERT_TRUE(buffer.isLoading());
    // The scroll bar counts blocks, which the next assertion confirms.
    textView().verticalScrollBar()->setValue(1500);
    ASSERT_EQ(textView().firstVisibleBlock().blockNumber(), 1500);
    EXPECT_EQ(colourAt(textView().firstVisibleBlock().position()), themeColour(&EditorTheme::keywordColor));
    // Taken to the last line in so far (as a search would), it is coloured there too.
    QTextCursor lastIn(&textDocument());
    lastIn.movePosition(QTextCursor::End);
    // Walks back from the end to the last "func" line loaded so far.
    while (!lastIn.block().text().startsWith("func"))
        lastIn.movePosition(QTextCursor::PreviousBlock);
    textView().setTextCursor(lastIn);
    container().scrollToBlock(lastIn.blockNumber());
    EXPECT_EQ(colourAt(lastIn.block().position()), themeColour(&EditorTheme::keywordColor));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !buffer.isLoading(); }, 60000));
    // Scrolled before the whole-text colours are back from their pass, lines are coloured too.
    textView().verticalScrollBar()->setValue(textDocument().blockCount() / 2 / 3 * 3);
    // The check applies only if the pass has not already finished.
    if (container().isDeferredPassPending())
        EXPECT_EQ(colourAt(textView().firstVisibleBlock().position()),
                  themeColour(&EditorTheme::keywordColor));
    waitForDeferredPass(60000);
    EXPECT_FALSE(textView().isReadOnly());
    EXPECT_EQ(textDocument().blockCount(), lines + 1);
    // One fold region per three-line function.
    EXPECT_EQ(container().codeFoldingManager()->foldableRegions().size(), size_t(lines / 3));
    // Parted loading records no undo step.
    EXPECT_FALSE(textDocument().isUndoAvailable());
    QTextCursor end(&textDocument());
    end.movePosition(QTextCursor::End);
    textView().setTextCursor(end);
    // The caret is at the very end, so "x" is appended after the final break.
    QTest::keyClicks(&textView(), "x");
    EXPECT_EQ(document->content().toUtf8(), (original + "x").toUtf8());
    textView().undo();
    EXPECT_EQ(document->content().toUtf8(), original.toUtf8());
}

// A long text that finishes loading while another document is shown gets its whole-text
// colours and fold regions when it is shown again.
TEST_F(EditorViewTest, aTextThatLoadedUnseenIsColouredWhenShownAgain) {
    const QString original = functionsPastPartedLoading("\n");
    const auto longDocument = makeDocument(original);
    const auto shortDocument = makeDocument(swiftSource);
    showWithoutWaiting(longDocument);
    // Kept from the first view so that loading can still be watched after switching documents.
    EditorBuffer* buffer = container().buffer();
    ASSERT_TRUE(buffer->isLoading());
    view->setDocument(shortDocument);
    // Loading finishes while the short document is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !buffer->isLoading(); }, 60000));
    EXPECT_FALSE(textView().isReadOnly());
    view->setDocument(longDocument);
    EXPECT_FALSE(textView().isReadOnly());
    waitForDeferredPass(60000);
    EXPECT_EQ(container().codeFoldingManager()->foldableRegions().size(), size_t(original.count(u'\n') / 3));
    textView().verticalScrollBar()->setValue(textView().verticalScrollBar()->maximum());
    // The last block is the empty line after the final break; three steps back from it are "}",
    // the return line and the last "func" line.
    const QTextBlock last = textDocument().lastBlock().previous().previous().previous();
    ASSERT_TRUE(last.text().startsWith("func"));
    EXPECT_EQ(colourAt(last.position()), themeColour(&EditorTheme::keywordColor));
}

} // namespace

// The minimap's box follows every scroll, whatever moved the view: the keys that move the
// caret out of view (Ctrl+End, Ctrl+Home, Page Down, Page Up), the wheel, a smaller window.
TEST_F(EditorViewTest, minimapBoxFollowsEveryScroll) {
    QString text;
    for (int i = 1; i <= 300; ++i)
        text += QString("line %1\n").arg(i);
    show(makeDocument(text, Language::plainText));
    textView().setFocus();
    auto& minimap = *container().minimapView();
    // The lines the text view shows, first and last (0-based), read from its own layout.
    const auto shown = [&] {
        // first is the first visible block; last is the block under the bottom pixel row of the
        // viewport.
        const int first = textView().firstVisibleBlock().blockNumber();
        const int last =
            textView().cursorForPosition(QPoint(0, textView().viewport()->height() - 1)).blockNumber();
        return std::pair<qsizetype, qsizetype>(first, last);
    };
    const auto boxed = [&] {
        return std::pair<qsizetype, qsizetype>(minimap.visibleLines().first, minimap.visibleLines().last);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    // Each step must move the view; the steps run in order from wherever the previous one left it.
    const Step steps[] = {
        {"Ctrl+End", [&] { QTest::keyClick(&textView(), Qt::Key_End, Qt::ControlModifier); }},
        {"Page Up", [&] { QTest::keyClick(&textView(), Qt::Key_PageUp); }},
        {"Ctrl+Home", [&] { QTest::keyClick(&textView(), Qt::Key_Home, Qt::ControlModifier); }},
        {"Page Down", [&] { QTest::keyClick(&textView(), Qt::Key_PageDown); }},
        {"Page Down again", [&] { QTest::keyClick(&textView(), Qt::Key_PageDown); }},
        {"Down past the bottom",
         [&] {
             // After two Page Downs, 30 Downs take the caret past the bottom of the view, forcing
             // it to scroll.
             for (int i = 0; i < 30; ++i)
                 QTest::keyClick(&textView(), Qt::Key_Down);
         }},
        {"the wheel",
         [&] {
             // An angle delta of -240 is two wheel notches downward.
             QWheelEvent wheel(QPointF(50, 50), textView().viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                               QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(textView().viewport(), &wheel);
         }},
        {"a lower window", [&] { view->resize(800, 200); }},
    };
    std::pair<qsizetype, qsizetype> before = shown();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        settle();
        const auto now = shown();
        // A step that moved nothing would prove nothing about the box.
        EXPECT_NE(now, before) << "the step moved nothing";
        EXPECT_EQ(boxed(), now);
        before = now;
    }
}
