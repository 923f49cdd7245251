// Go to line moves the caret through the real main window; text without a value keeps the
// panel open and says what would do.
#include "Eventually.h"
#include "OverlayFixture.h"
#include "Views/Overlays/GoToLineView.h"

#include <QLabel>
#include <QLineEdit>

using namespace kelvotest;

// Ctrl+G opens the panel with the keyboard focus already in its field, so the typed digits go
// straight into it.
TEST(GoToLine, mendCtrlGThenANumberMovesTheCaretThereAndFocusesTheEditor) {
    OverlayFixture f;
    // lines(200) ends every line with a line feed, so the editor holds 201 blocks and the last one
    // is empty.
    const DocumentPtr document = f.open("two-hundred.txt", OverlayFixture::lines(200).toUtf8());
    f.key(Qt::Key_G, Qt::ControlModifier);
    auto* panel = f.panel<GoToLineView>(Overlay::goToLine);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(f.focus(), panel->field());
    EXPECT_EQ(panel->field()->placeholderText(), "Line number");

    f.type("150");
    f.key(Qt::Key_Return);
    EXPECT_FALSE(f.state.showGoToLine());
    // The caret may move on a later turn, so this waits; the typed 150 counts from 1, as does the
    // column.
    ASSERT_EVENTUALLY_EQ(document->cursorPosition().line, 150);
    EXPECT_EQ(document->cursorPosition().column, 1);
    EXPECT_EQ(f.focus(), f.editor());
    // printed collects every Console line, so this checks that exactly one message came out.
    EXPECT_EQ(f.printed, QStringList{"Go to line: 150"});
    // The line is in view.
    const QRectF caret = f.editor()->caretRect();
    EXPECT_TRUE(f.editor()->viewport()->rect().contains(caret.center().toPoint()));
}

TEST(GoToLine, numbersAreClampedAndTextWithoutAValueKeepsThePanelOpen) {
    struct Case {
        const char* text;
        int line; // 0: the panel stays open with the message
    };
    // "0" and "-3" clamp to 1, "+7" is read as 7, and 999999 clamps to 201, the empty block after
    // the last line feed; letters, a leading or trailing space, and a number too large to read
    // keep the panel open.
    const Case cases[] = {{"0", 1},   {"-3", 1}, {"+7", 7}, {"999999", 201},
                          {"abc", 0}, {" 5", 0}, {"5 ", 0}, {"99999999999999999999", 0}};
    for (const Case& c : cases) {
        OverlayFixture f;
        const DocumentPtr document = f.open("lines.txt", OverlayFixture::lines(200).toUtf8());
        f.state.setShowGoToLine(true);
        auto* panel = f.panel<GoToLineView>(Overlay::goToLine);
        ASSERT_NE(panel, nullptr);
        // The text is set directly rather than typed, so the panel sees the whole string at once.
        panel->field()->setText(c.text);
        f.key(Qt::Key_Return);
        if (c.line > 0) {
            EXPECT_FALSE(f.state.showGoToLine()) << c.text;
            // blockNumber counts from 0, so 1 is added to compare it with a line number.
            EXPECT_EQ(f.editor()->textCursor().blockNumber() + 1, c.line) << c.text;
        } else {
            EXPECT_TRUE(f.state.showGoToLine()) << c.text;
            EXPECT_EQ(panel->message()->text(), "Enter a line number from 1 to 201") << c.text;
            EXPECT_TRUE(panel->message()->isVisible()) << c.text;
            // The whole entry is selected, so typing again replaces it.
            EXPECT_EQ(panel->field()->selectedText(), QString(c.text)) << c.text;
            // The caret stays at 0, where the file was opened.
            EXPECT_EQ(f.editor()->textCursor().position(), 0) << c.text;
        }
    }
}

TEST(GoToLine, emptyTextOrNoDocumentOnlyCloses) {
    OverlayFixture f;
    f.state.setShowGoToLine(true);
    auto* panel = f.panel<GoToLineView>(Overlay::goToLine);
    ASSERT_NE(panel, nullptr);
    panel->field()->setText("abc");
    f.key(Qt::Key_Return); // no document: nothing to go to, nothing to explain
    EXPECT_FALSE(f.state.showGoToLine());

    // "one\ntwo\n" is 8 characters, so moving to the end puts the caret at 8.
    f.open("a.txt", "one\ntwo\n");
    f.editor()->moveCursor(QTextCursor::End);
    f.state.setShowGoToLine(true);
    // Return on the reopened panel, with nothing typed, only closes it: the caret stays at 8 and
    // nothing is printed.
    f.key(Qt::Key_Return);
    EXPECT_FALSE(f.state.showGoToLine());
    EXPECT_EQ(f.editor()->textCursor().position(), 8);
    EXPECT_TRUE(f.printed.isEmpty());
}

TEST(GoToLine, aLineInsideAFoldOpensTheFold) {
    OverlayFixture f;
    f.open("fold.swift", "func a() {\n    let x = 1\n    let y = 2\n}\n");
    auto* folding = f.window.workbench()->editorArea()->editor()->container()->codeFoldingManager();
    ASSERT_TRUE(folding->regionAt(1).has_value());
    folding->toggleFold(1);
    // Block 2 is "    let y = 2", which the fold hides.
    ASSERT_FALSE(f.editor()->document()->findBlockByNumber(2).isVisible());
    f.state.setShowGoToLine(true);
    f.type("3");
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.editor()->document()->findBlockByNumber(2).isVisible());
    // Typing 3 selects block 2, counted from 0, and the fold around it opens.
    EXPECT_EQ(f.editor()->textCursor().blockNumber(), 2);
}
