// A keystroke's work is proportional to the edit and to what is on screen: the same in a
// document of 100,000 lines as in one of 100. Counted, not timed.
#include "Core/Editor/EditorMinimapView.h"
#include "Core/Editor/SimpleLineNumberView.h"
#include "Core/Editor/SteadyScrollBar.h"
#include "EditorMarkup.h"
#include "EditorTestSupport.h"
#include "Eventually.h"

namespace {

struct Work {
    qint64 bars = 0;              // minimap bars drawn
    qint64 minimapCharacters = 0; // characters of lines the minimap read
    qint64 textCharacters = 0;    // characters of the whole text read back or compared
    qint64 colouredBlocks = 0;    // lines whose colours were worked out on this thread
    friend Work operator-(const Work& a, const Work& b) {
        return {a.bars - b.bars, a.minimapCharacters - b.minimapCharacters,
                a.textCharacters - b.textCharacters, a.colouredBlocks - b.colouredBlocks};
    }
};

class KeystrokeWork : public EditorViewTest {
protected:
    Work work() {
        return {container().minimapView()->barsDrawn(), container().minimapView()->charactersRead(),
                container().buffer()->mirror().charactersCopied(),
                container().syntaxHighlighter().blocksExamined()};
    }

    // Opens a document of `lines` lines, types one character into it (the first edit may read
    // the text once, to see whether it changed), lets every deferred pass finish, then counts
    // what a second keystroke costs until the event loop is idle.
    void keystrokeIn(int lines, Work& spent) {
        QString text;
        text.reserve(lines * 24);
        for (int i = 0; i < lines; ++i)
            text += QStringLiteral("let value%1 = \"x\"\n").arg(i);
        document = makeDocument(text);
        show(document);
        settle();
        // A long text goes in a part at a time; the keystrokes are about it all being in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !container().buffer()->isLoading(); }, 60000));
        QTextCursor cursor = textView().textCursor();
        cursor.setPosition(textDocument().findBlockByNumber(lines / 2).position() + 4);
        textView().setTextCursor(cursor);
        textView().centerCursor();
        QTest::keyClick(&textView(), Qt::Key_A);
        // The whole-text pass of a long document takes a while in an instrumented build.
        container().startDeferredPassNow();
        ASSERT_EVENTUALLY_WITHIN(120000, !container().isDeferredPassPending());
        ASSERT_EVENTUALLY(!container().minimapView()->isFullRedrawPending());
        container().minimapView()->grab();
        settle();

        const Work before = work();
        QTest::keyClick(&textView(), Qt::Key_B);
        settle();
        spent = work() - before;
        EXPECT_TRUE(document->isModified());
        EXPECT_TRUE(document->content().contains(QStringLiteral("let abvalue%1 = ").arg(lines / 2)));
    }

    DocumentPtr document;
};

TEST_F(KeystrokeWork, staysTheSameFromAHundredToAHundredThousandLines) {
    Work small;
    Work large;
    keystrokeIn(100, small);
    keystrokeIn(100000, large);
    for (const Work& w : {small, large}) {
        EXPECT_LE(w.bars, 1);
        EXPECT_LE(w.minimapCharacters, 40);
        EXPECT_EQ(w.textCharacters, 0); // nothing reads or copies the whole text
        EXPECT_LE(w.colouredBlocks, 2);
    }
    EXPECT_LE(large.bars, small.bars);
    EXPECT_LE(large.colouredBlocks, small.colouredBlocks);
}

} // namespace

// A line added to a long text leaves the scroll bar's handle where it was on screen: the bar
// is not repainted for it. Scrolling, which moves the handle, repaints it.
TEST_F(EditorViewTest, aNewLineInALongTextLeavesTheScrollBarUnpainted) {
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    show(makeDocument(text));
    // (A text this long loads in parts; the test is about a text that is all in.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return !container().buffer()->isLoading(); }, 60000));
    auto* bar = qobject_cast<SteadyScrollBar*>(textView().verticalScrollBar());
    ASSERT_NE(bar, nullptr);
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    bar->repaint();
    QTextCursor cursor(textDocument().findBlockByNumber(textView().firstVisibleBlock().blockNumber() + 2));
    textView().setTextCursor(cursor);
    settle();
    const int asked = bar->repaintsAsked();
    QTest::keyClick(&textView(), Qt::Key_Return);
    QTest::keyClick(&textView(), Qt::Key_Return);
    settle();
    EXPECT_EQ(bar->repaintsAsked(), asked);
    bar->setValue(bar->value() + bar->pageStep() * 50);
    EXPECT_GT(bar->repaintsAsked(), asked);
}
