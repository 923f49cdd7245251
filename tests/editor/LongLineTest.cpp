// Very long lines are laid out in pieces (one block each, joined by separators that are no
// character of the user's text). These tests hold the text, positions, line numbers and the
// keys that meet a piece boundary to the user's view of one long line.
#include "Core/Editor/EditorMinimapView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/LineBreakBridge.h"
#include "Core/Editor/SimpleLineNumberView.h"
#include "Core/Editor/TextMirror.h"
#include "Core/Find/PositionMap.h"
#include "EditorMarkup.h"
#include "EditorTestSupport.h"
#include "Services/TextUtilities.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString repeated(const QString& piece, qsizetype length) {
    QString out;
    while (out.size() < length)
        out += piece;
    out.truncate(length);
    return out;
}

QString minified(qsizetype length) {
    return repeated("var a=function(b,c){return b+\"x\"*c/2;};", length);
}

struct PiecedDocument {
    PiecedDocument() {
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        mirror.setSplitsLongLines(true);
    }
    QTextDocument document;
    TextMirror mirror{&document};
};

// Every block is short enough to lay out at once (a line up to the limit stays whole, a
// longer one is in pieces), and no piece splits a surrogate pair.
void expectBoundedPieces(const QTextDocument& document) {
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        const bool pieced =
            LineBreakBridge::continuesLine(block) || LineBreakBridge::continuesLine(block.next());
        EXPECT_LE(block.length() - 1,
                  pieced ? LineBreakBridge::pieceLength + 16 : LineBreakBridge::longLineLength)
            << "block " << block.blockNumber();
        const QString text = block.text();
        if (LineBreakBridge::continuesLine(block.next()) && !text.isEmpty())
            EXPECT_FALSE(text.back().isHighSurrogate()) << "block " << block.blockNumber();
    }
}

struct LongText {
    const char* name;
    QString text;
};

std::vector<LongText> longTexts() {
    return {
        {"minifiedScript", minified(25000)},
        // No blank or punctuation anywhere, and pairs that a cut every 2048 units would split.
        {"noPlaceToPart", repeated("x\U0001F600", 30001)},
        {"mixedBreaks", "short\r\n" + minified(12000) + "\r\ntail\r" + repeated("y", 20001)},
        {"justBelowTheLimit", repeated("z", LineBreakBridge::longLineLength - 1) + "\n" + minified(100)},
    };
}

TEST(LongLines, loadInBoundedPiecesAndReadBackExactly) {
    for (const auto& [name, original] : longTexts()) {
        SCOPED_TRACE(name);
        PiecedDocument d;
        d.mirror.load(original);
        EXPECT_EQ(d.mirror.text(), original);
        EXPECT_EQ(LineBreakBridge::text(d.document), original);
        expectBoundedPieces(d.document);
        EXPECT_EQ(d.mirror.lineCount(), TextUtilities::lineCount(original));
        // Each block's text stands at its text position, and belongs to the line it says.
        for (QTextBlock block = d.document.firstBlock(); block.isValid(); block = block.next()) {
            const qsizetype at = d.mirror.textPosition(block.position());
            EXPECT_EQ(QStringView(original).mid(at, block.length() - 1), block.text());
            const int line = d.mirror.lineOfBlock(block.blockNumber());
            EXPECT_EQ(LineBreakBridge::continuesLine(block),
                      d.mirror.firstBlockOfLine(line) != block.blockNumber());
            EXPECT_EQ(d.mirror.columnOf(block.position()),
                      at - (line == 0 ? 0 : original.lastIndexOf(QRegularExpression("[\r\n]"), at - 1) + 1));
        }
    }
    PiecedDocument plain;
    plain.mirror.load(longTexts()[3].text);
    EXPECT_EQ(plain.mirror.pieceBreakCount(), 0); // a line within the limit stays whole
}

TEST(LongLines, randomEditsAcrossPiecesMatchAFullReread) {
    QRandomGenerator random(20261214);
    const QStringList inserts = {"a", "\r\n", "\n", "\U0001F600",
                                 minified(LineBreakBridge::longLineLength + 5)};
    PiecedDocument d;
    const QString original = "head\r\n" + minified(30000) + "\ntail";
    d.mirror.load(original);
    for (int step = 0; step < 300; ++step) {
        const int length = d.document.characterCount() - 1;
        QTextCursor cursor(&d.document);
        const int a = random.bounded(length + 1);
        const int b = std::min(length, a + random.bounded(3000));
        switch (random.bounded(5)) {
        case 0:
            cursor.setPosition(a);
            LineBreakBridge::insert(cursor, inserts[random.bounded(int(inserts.size()))], nullptr, true);
            break;
        case 1:
            cursor.setPosition(a);
            cursor.setPosition(b, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 2:
            d.document.undo();
            break;
        case 3:
            d.document.redo();
            break;
        default:
            cursor.setPosition(a);
            cursor.insertText("x");
            break;
        }
        ASSERT_EQ(d.mirror.text(), LineBreakBridge::text(d.document)) << "step " << step;
    }
    while (d.document.isUndoAvailable())
        d.document.undo();
    EXPECT_EQ(d.mirror.text(), original);
}

// A search runs over the user's text; its matches must select exactly those characters in
// the document, whose pieces and CR LF breaks move positions both ways.
TEST(LongLines, searchPositionsMapThroughPiecesAndBreaks) {
    PiecedDocument d;
    const QString original = "a\r\n" + minified(12000) + "\r\n" + repeated("q", 11000) + "\r\nz";
    d.mirror.load(original);
    const Find::PositionMap map =
        Find::PositionMap::build(original, d.mirror.breakKinds(), d.mirror.pieceBreakPositions());
    std::vector<qsizetype> edges = {0, 1, 2, 3, qsizetype(original.size())};
    for (qsizetype at : d.mirror.pieceBreakPositions())
        edges.insert(edges.end(), {at - 1, at, at + 1});
    for (qsizetype start : edges) {
        for (qsizetype length : {0, 1, 2, 3, 5000}) {
            const qsizetype end = std::min(start + length, qsizetype(original.size()));
            const int from = map.documentStart(start);
            const int to = map.documentEnd(end);
            if (original[std::max<qsizetype>(start - 1, 0)] == u'\r' ||
                (end > 0 && original[end - 1] == u'\r'))
                continue; // a range that splits a CR LF is widened on purpose
            EXPECT_EQ(LineBreakBridge::text(d.document, from, to), original.mid(start, end - start))
                << start << "+" << length;
            EXPECT_EQ(map.textPosition(from), start);
        }
    }
}

QString pressed(EditorTextView& view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&view, key, modifiers);
    return LineBreakBridge::text(*view.document());
}

TEST_F(EditorViewTest, aLongLineIsOneNumberedLineAndKeysActOnItsCharactersAcrossPieces) {
    const QString line = minified(25000);
    const QString original = "first\n" + line + "\nlast";
    const auto document = makeDocument(original);
    show(document);
    QTextDocument& text = textDocument();
    expectBoundedPieces(text);
    ASSERT_GT(text.blockCount(), 4);

    // The gutter numbers the line once; the status of the caret counts in the whole line.
    const auto rows = container().lineNumberView()->visibleRows();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows[0].shownNumber(), 1);
    EXPECT_EQ(rows[1].shownNumber(), 2);
    const QTextBlock second = text.findBlockByNumber(2); // the line's second piece
    ASSERT_TRUE(LineBreakBridge::continuesLine(second));
    const int firstPiece = text.findBlockByNumber(1).length() - 1;
    QTextCursor cursor(&text);
    cursor.setPosition(second.position() + 3);
    textView().setTextCursor(cursor);
    settle();
    EXPECT_EQ(document->cursorPosition().line, 2);
    EXPECT_EQ(document->cursorPosition().column, firstPiece + 4);
    container().scrollToLine(3);
    EXPECT_EQ(text.findBlockByNumber(text.blockCount() - 1).text(), "last");

    // Backspace at a piece's start deletes the character before it; Delete at a piece's end
    // the one after it; the arrows step over no invisible position.
    const qsizetype boundary = 6 + firstPiece; // text position where the pieces meet
    auto at = [&](qsizetype textPosition) {
        QTextCursor c(&text);
        c.setPosition(second.position() + int(textPosition - boundary));
        textView().setTextCursor(c);
    };
    at(boundary);
    QString expected = original;
    expected.remove(boundary - 1, 1);
    EXPECT_EQ(pressed(textView(), Qt::Key_Backspace), expected);
    textView().undo();
    cursor = textView().textCursor();
    cursor.setPosition(second.position() - 1); // the end of the first piece
    textView().setTextCursor(cursor);
    expected = original;
    expected.remove(boundary, 1);
    EXPECT_EQ(pressed(textView(), Qt::Key_Delete), expected);
    textView().undo();
    cursor.setPosition(second.position() - 1);
    textView().setTextCursor(cursor);
    QTest::keyClick(&textView(), Qt::Key_Right);
    settle();
    EXPECT_EQ(document->cursorPosition().column, firstPiece + 2);
    QTest::keyClick(&textView(), Qt::Key_Left);
    QTest::keyClick(&textView(), Qt::Key_Left);
    settle();
    EXPECT_EQ(document->cursorPosition().column, firstPiece);
    EXPECT_EQ(document->content(), original);

    // Copying across pieces gives the exact characters; a pasted long line is laid out in
    // pieces too; undo leaves the file byte for byte.
    cursor.setPosition(text.findBlockByNumber(1).position() + 10);
    cursor.setPosition(text.findBlockByNumber(3).position() + 10, QTextCursor::KeepAnchor);
    textView().setTextCursor(cursor);
    textView().copy();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, original.mid(16, copied.size()));
    EXPECT_FALSE(copied.contains(QChar::ParagraphSeparator));
    cursor.setPosition(text.characterCount() - 1);
    textView().setTextCursor(cursor);
    QGuiApplication::clipboard()->setText("\n" + line);
    textView().paste();
    EXPECT_EQ(document->content(), original + "\n" + line);
    expectBoundedPieces(text);
    QTest::keyClicks(&textView(), "abc");
    while (text.isUndoAvailable())
        textView().undo();
    EXPECT_EQ(document->content().toUtf8(), original.toUtf8());
}

TEST_F(EditorViewTest, aLongLineIsOneBarInTheMinimapAndAClickOnItGoesToIt) {
    // "let" lines are keyword bars; the long line holds a quote (a string bar) only at its end.
    const QString line = repeated("abc ", 40000 - 1) + "\"";
    const auto document =
        makeDocument("let a = 1\n" + line + "\nlet b = 2\ns = \"x\"\n", Language::plainText);
    show(document);
    settle();
    ASSERT_GT(textDocument().blockCount(), 10); // the line is laid out in pieces
    auto& minimap = *container().minimapView();
    EXPECT_EQ(minimap.lineCount(), 5);
    minimap.textReplaced(); // every bar is drawn again at the next paint
    const qint64 drawn = minimap.barsDrawn();
    const QImage image = minimap.grab().toImage();
    EXPECT_EQ(minimap.barsDrawn() - drawn, 5); // one bar per line, the long one included
    EXPECT_EQ(minimap.barsLineCount(), 5);
    const double scale = MinimapGeometry::scale(minimap.height(), 5);
    auto barColour = [&](int index) {
        return image.pixelColor(5, int(MinimapGeometry::barTop(index, scale)) + 1);
    };
    // The whole line is one bar in the string colour (its quote is at its end), as wide as
    // the minimap lets it be.
    EXPECT_EQ(barColour(1), barColour(3));
    EXPECT_NE(barColour(1), barColour(0));
    EXPECT_EQ(barColour(0), barColour(2)); // both "let" lines
    const int farRight = minimap.width() - 3;
    EXPECT_EQ(image.pixelColor(farRight, int(MinimapGeometry::barTop(1, scale)) + 1), barColour(1));

    // The same bars from the document's text off the main thread.
    qsizetype rendered = 0;
    EditorMinimapView::renderBars(textDocument().toRawText(), minimap.barsKey(), &rendered,
                                  LineBreakBridge::breakKinds(textDocument()));
    EXPECT_EQ(rendered, 5);

    // A click on the third bar goes to "let b = 2", not to a piece of the long line.
    int picked = 0;
    const auto select = minimap.onLineSelected;
    minimap.onLineSelected = [&](int chosen) {
        picked = chosen;
        select(chosen);
    };
    QTest::mouseClick(&minimap, Qt::LeftButton, {}, QPoint(40, int(MinimapGeometry::barTop(2, scale)) + 1));
    EXPECT_EQ(picked, 3);
    settle();
    const QTextBlock third = textDocument().findBlockByNumber(textDocument().blockCount() - 3);
    ASSERT_EQ(third.text(), "let b = 2");
    const QRectF shown = textView().blockBoundingGeometry(third).translated(textView().contentOffset());
    EXPECT_TRUE(shown.intersects(textView().viewport()->rect())) << shown.top();
    // The visible box counts lines too: the long line's pieces are one line.
    EXPECT_LE(minimap.visibleLines().last, 4);
}

// The goal rests on laying out a short piece per keystroke, not the megabyte line.
TEST_F(EditorViewTest, aKeystrokeInAMegabyteLineChangesOnlyAShortBlock) {
    const QString original = minified(1024 * 1024);
    const auto document = makeDocument(original, Language::javascript);
    show(document);
    QTextCursor cursor(&textDocument());
    cursor.setPosition(textDocument().characterCount() / 2);
    textView().setTextCursor(cursor);
    QTest::keyClicks(&textView(), "x");
    EXPECT_LE(textView().textCursor().block().length(), LineBreakBridge::pieceLength + 2);
    expectBoundedPieces(textDocument());
    textView().undo();
    EXPECT_EQ(document->content(), original);
}

// A long text takes colours only for the lines on screen and near them (each coloured line
// keeps a layout of its own); lines scrolled to get theirs from the pass's colours.
TEST_F(EditorViewTest, aLongTextColoursTheLinesOnScreenAndOthersWhenTheyComeIntoView) {
    QString source;
    for (int i = 0; source.size() <= EditorContainerView::synchronousColouringLimit; ++i)
        source += QStringLiteral("let value%1 = \"text\" // note\n").arg(i);
    const auto document = makeDocument(source);
    show(document);
    container().startDeferredPassNow();
    waitForDeferredPass();
    auto colouredBlocks = [&] {
        int coloured = 0;
        for (QTextBlock b = textDocument().firstBlock(); b.isValid(); b = b.next())
            coloured += b.layout()->formats().isEmpty() ? 0 : 1;
        return coloured;
    };
    const int onScreen = colouredBlocks();
    EXPECT_GT(onScreen, 0);
    EXPECT_LE(onScreen, 100 + 2 * EditorContainerView::colouredMargin);

    const int far = textDocument().blockCount() - 10;
    container().scrollToLine(far + 1);
    settle();
    const QTextBlock block = textDocument().findBlockByNumber(far);
    EXPECT_EQ(colourAt(block.position()), themeColour(&EditorTheme::keywordColor));
    EXPECT_EQ(colourAt(block.position() + int(block.text().indexOf('"'))),
              themeColour(&EditorTheme::stringColor));
    EXPECT_LE(colouredBlocks(), 2 * onScreen + 20);

    // An edit makes the colours stale: lines scrolled to meanwhile wait for the next pass.
    QTest::keyClicks(&textView(), "x");
    container().scrollToLine(textDocument().blockCount() / 2);
    settle();
    const QTextBlock middle = textDocument().findBlockByNumber(textDocument().blockCount() / 2 - 1);
    waitForDeferredPass();
    EXPECT_EQ(colourAt(middle.position()), themeColour(&EditorTheme::keywordColor));
    EXPECT_EQ(document->content().size(), source.size() + 1);
}

// A long line keeps its shaped glyphs once it is painted, so that a caret blink does not shape
// it again; showing the text walks none of the lines off screen to arrange that.
TEST_F(EditorViewTest, aLongLineOnScreenKeepsItsLayoutAndOnesOffScreenAreLeftAlone) {
    const QString longLine = QString(EditorTextView::keptLayoutLength + 500, u'w');
    QString source = "short\n" + longLine + "\n";
    for (int i = 0; i < 3000; ++i)
        source += QStringLiteral("line %1\n").arg(i);
    source += longLine + "\nend";
    show(makeDocument(source));
    settle();
    textView().viewport()->repaint();
    const QTextBlock onScreen = textDocument().findBlockByNumber(1);
    const QTextBlock below = textDocument().findBlockByNumber(textDocument().blockCount() - 2);
    ASSERT_EQ(onScreen.text(), longLine);
    ASSERT_EQ(below.text(), longLine);
    EXPECT_TRUE(onScreen.layout()->cacheEnabled());
    EXPECT_FALSE(below.layout()->cacheEnabled());
    // Scrolled to, it is kept too; so is a short line made long.
    container().scrollToLine(textDocument().blockCount() - 1);
    settle();
    textView().viewport()->repaint();
    EXPECT_TRUE(below.layout()->cacheEnabled());
    QTextCursor cursor(textDocument().findBlockByNumber(textDocument().blockCount() - 1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QString(EditorTextView::keptLayoutLength, u'z')); // as a paste
    EXPECT_TRUE(cursor.block().layout()->cacheEnabled());
}

} // namespace
