// Typing with pauses in a long text: the whole-text colouring pass that follows each pause
// is outdated by the next key. One pass runs per text at a time, an outdated one stops
// early, and the last one's colours are those of the final text.
#include "Core/Syntax/SyntaxColoring.h"
#include "EditorTestSupport.h"
#include "Eventually.h"

namespace {

QString longPython(int functions) {
    QString text;
    text.reserve(functions * 64);
    for (int i = 0; i < functions; ++i)
        text += QStringLiteral("def f%1(x):\n    return \"%1\" + str(x)  # note %1\n").arg(i);
    return text;
}

TEST_F(EditorViewTest, typingWithPausesRunsOneColouringPassAtATimeAndStopsTheOutdated) {
    // Longer than the text coloured at once, so every pass runs on a worker.
    const DocumentPtr document = makeDocument(longPython(20000), Language::python);
    ASSERT_GT(document->content().size(), ColouringScheduler::synchronousColouringLimit);
    show(document);
    ASSERT_EVENTUALLY_WITHIN(60000, !container().buffer()->isLoading());
    waitForDeferredPass(120000);

    const int stoppedBefore = ColouringScheduler::passesStoppedEarly();
    QTextCursor cursor(textDocument().findBlockByNumber(20));
    textView().setTextCursor(cursor);
    for (int key = 0; key < 12; ++key) {
        QTest::keyClick(&textView(), Qt::Key_Z);
        // Each pause ends: its pass starts while the one before may still run.
        container().startDeferredPassNow();
        QCoreApplication::processEvents();
    }
    waitForDeferredPass(120000);

    EXPECT_EQ(ColouringScheduler::mostPassesAtOnce(), 1);
    EXPECT_GT(ColouringScheduler::passesStoppedEarly(), stoppedBefore);
    EXPECT_EQ(container().buffer()->passesRunning->load(), 0);
    const QString text = container().colouring().documentText();
    EXPECT_TRUE(text.contains(QStringLiteral("zzzzzzzzzzzz")));
    EXPECT_TRUE(container().buffer()->spansCurrent);
    EXPECT_EQ(container().buffer()->colouredSpans, SyntaxColoring::highlight(text, Language::python));
}

// A pass started for one text that is left for another (a tab switch) stops, and the other
// text's pass, asked for meanwhile, runs once it is back.
TEST_F(EditorViewTest, leavingATextStopsItsPassAndTheNextTextIsStillColoured) {
    const DocumentPtr first = makeDocument(longPython(20000), Language::python);
    const DocumentPtr second = makeDocument(longPython(20001), Language::python);
    show(first);
    ASSERT_EVENTUALLY_WITHIN(60000, !container().buffer()->isLoading());
    waitForDeferredPass(120000);
    QTest::keyClick(&textView(), Qt::Key_Z);
    container().startDeferredPassNow();
    const int stoppedBefore = ColouringScheduler::passesStoppedEarly();
    view->setDocument(second);
    container().startDeferredPassNow();
    ASSERT_EVENTUALLY_WITHIN(60000, !container().buffer()->isLoading());
    waitForDeferredPass(120000);
    EXPECT_GT(ColouringScheduler::passesStoppedEarly(), stoppedBefore);
    EXPECT_EQ(ColouringScheduler::mostPassesAtOnce(), 1);
    EXPECT_TRUE(container().buffer()->spansCurrent);
    EXPECT_EQ(container().buffer()->colouredSpans,
              SyntaxColoring::highlight(container().colouring().documentText(), Language::python));
}

} // namespace
