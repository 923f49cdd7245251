/*
 * Drives a KelvoTextView's find bar through real key and mouse events: Ctrl+F, stepping through
 * matches, case sensitivity, and replacing one match or all. The fixture's LinkedTextView holds
 * the user's text with its CR LF and lone CR breaks and maps document positions back to it.
 * Expectations are therefore stated in the user's own offsets, and each test also checks the
 * resulting text byte for byte.
 */
#include "Core/Editor/Extended/FindBar.h"
#include "LinkedTextView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FindBarTest : public testing::Test {
public:
    // Each test starts with the view shown, exposed and focused, because the key shortcuts and
    // focus checks below act on a live, focused window.
    void SetUp() override {
        view().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
        view().setFocus();
    }

    KelvoTextView& view() { return *linked.view; }
    FindBar& bar() { return *view().findBar(); }
    // Positions are document positions, and a selection made here is what Ctrl+F seeds the find
    // field with.
    void load(const QString& text, int anchor, int position) {
        linked.load(text);
        QTextCursor cursor(view().document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        view().setTextCursor(cursor);
    }
    // The selection as [start, end) in the user's text.
    std::pair<qsizetype, qsizetype> selected() {
        const QTextCursor c = view().textCursor();
        // The document keeps one unit per line break, so positions are mapped back through the
        // linked text, where a CR LF counts as two.
        return {linked.textPosition(c.selectionStart()), linked.textPosition(c.selectionEnd())};
    }
    void ctrlF() { QTest::keyClick(&view(), Qt::Key_F, Qt::ControlModifier); }

    LinkedTextView linked;
};

TEST_F(FindBarTest, ctrlFShowsTheBarAboveTheTextSeededWithTheSelection) {
    load("let ab = 1\nab ab\n", 4, 6);
    const int topBefore = view().viewport()->geometry().top();
    ctrlF();
    ASSERT_TRUE(view().isFindBarShown());
    EXPECT_EQ(bar().findField()->text(), "ab");
    EXPECT_TRUE(bar().findField()->hasFocus());
    // "ab" occurs three times: once at 4 on the first line and twice on the second.
    EXPECT_EQ(bar().statusText(), "3 matches");
    // The text moves down below the bar rather than under it.
    EXPECT_EQ(bar().geometry().top(), 0);
    EXPECT_EQ(view().viewport()->geometry().top(), topBefore + bar().height());
    for (auto* b : {bar().previousButton(), bar().nextButton(), bar().replaceButton(),
                    bar().replaceAllButton(), bar().doneButton()})
        EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(bar().caseButton()->isCheckable());

    QTest::keyClick(bar().findField(), Qt::Key_Escape);
    EXPECT_FALSE(view().isFindBarShown());
    EXPECT_TRUE(view().hasFocus());
    EXPECT_EQ(view().viewport()->geometry().top(), topBefore);
    EXPECT_EQ(linked.text(), "let ab = 1\nab ab\n");
}

TEST_F(FindBarTest, nextAndPreviousWrapRoundAndTypingFindsAsYouGo) {
    // CR LF breaks: the matches are selected where they are, never one off.
    load("ab\r\nxab\r\nAB", 0, 0);
    ctrlF();
    QTest::keyClicks(bar().findField(), "ab");
    // In the user's text the CR LF breaks take units 2 to 3 and 7 to 8, which puts the three
    // matches at 0, 5 and 9.
    EXPECT_EQ(selected(), std::make_pair(qsizetype(0), qsizetype(2)));
    EXPECT_EQ(bar().statusText(), "3 matches"); // case ignored unless asked
    QTest::keyClick(bar().findField(), Qt::Key_Return);
    EXPECT_EQ(selected(), std::make_pair(qsizetype(5), qsizetype(7)));
    QTest::keyClick(bar().findField(), Qt::Key_Return);
    EXPECT_EQ(selected(), std::make_pair(qsizetype(9), qsizetype(11)));
    QTest::keyClick(bar().findField(), Qt::Key_Return); // round to the first
    EXPECT_EQ(selected(), std::make_pair(qsizetype(0), qsizetype(2)));
    QTest::keyClick(bar().findField(), Qt::Key_Return, Qt::ShiftModifier); // back round to the last
    EXPECT_EQ(selected(), std::make_pair(qsizetype(9), qsizetype(11)));
    QTest::mouseClick(bar().previousButton(), Qt::LeftButton);
    EXPECT_EQ(selected(), std::make_pair(qsizetype(5), qsizetype(7)));

    // With case on, "AB" no longer matches, so two matches remain and the next one after 5 wraps
    // to 0.
    QTest::mouseClick(bar().caseButton(), Qt::LeftButton);
    EXPECT_EQ(bar().statusText(), "2 matches");
    QTest::mouseClick(bar().nextButton(), Qt::LeftButton);
    EXPECT_EQ(selected(), std::make_pair(qsizetype(0), qsizetype(2))); // "AB" is passed over

    QTest::keyClicks(bar().findField(), "zz");
    EXPECT_EQ(bar().statusText(), "Not found");
    EXPECT_FALSE(bar().findNext());
    EXPECT_EQ(linked.text(), "ab\r\nxab\r\nAB");

    // Ctrl+G and Ctrl+Shift+G step from the text view too.
    bar().findField()->setText("x");
    // With the bar closed, Ctrl+G on the view still searches for the field's "x", which is found
    // at 4, just after the first CR LF.
    bar().close();
    QTest::keyClick(&view(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(selected(), std::make_pair(qsizetype(4), qsizetype(5)));
}

TEST_F(FindBarTest, replaceAndReplaceAllAreOneUndoStepEachAndKeepTheBreaks) {
    const QString original = "a.b\r\na.b a-b\ra.b";
    load(original, 0, 0);
    ctrlF();
    QTest::keyClicks(bar().findField(), "a.b"); // literal: "a-b" is no match
    QTest::keyClicks(bar().replaceField(), "xyz");
    EXPECT_EQ(selected(), std::make_pair(qsizetype(0), qsizetype(3)));

    QTest::mouseClick(bar().replaceButton(), Qt::LeftButton);
    EXPECT_EQ(linked.text(), "xyz\r\na.b a-b\ra.b");
    // The selection moves to the next match at 5, the "a.b" after the CR LF.
    EXPECT_EQ(selected(), std::make_pair(qsizetype(5), qsizetype(8))); // on to the next
    view().undo();
    EXPECT_EQ(linked.text(), original);

    // Replace with no match selected only moves to the next one.
    load(original, 4, 4);
    // Document position 4 is the start of the second line and has no selection, so nothing is
    // replaced and the call returns false.
    EXPECT_FALSE(bar().replaceCurrent());
    EXPECT_EQ(linked.text(), original);

    QTest::mouseClick(bar().replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(linked.text(), "xyz\r\nxyz a-b\rxyz");
    EXPECT_EQ(bar().statusText(), "3 replaced");
    view().undo();
    EXPECT_EQ(linked.text(), original);
    // The document, read back through LineBreakBridge, also restores both the lone CR and the CR
    // LF breaks.
    EXPECT_EQ(LineBreakBridge::text(*view().document()), original);

    bar().findField()->setText("nothing here");
    EXPECT_EQ(bar().replaceAll(), 0);
    EXPECT_EQ(linked.text(), original);
}

} // namespace
