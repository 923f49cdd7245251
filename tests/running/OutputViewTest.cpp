// The Output tab with real runs: only what the runner posts shows, standard error and the
// exit line arrive exactly, a character split between reads stays whole, and however much
// arrives, a turn lays out only rows near the screen.
#include "Views/BottomPanel/OutputView.h"
#include "Features/Runner/CodeRunner.h"
#include "Services/NotificationHub.h"
#include "Views/MainWindow.h"
#include "views/TestState.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::TestState;

namespace {

#define WAIT_FOR(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 20000)) << #condition

QString exitLine(int status) {
    return "\n\nProcess exited with code " + QString::number(status) + "\n";
}

struct Window {
    TestState t;
    MainWindow window{t.state, {}};
    Window() {
        window.setQuitHandler([] {});
        window.resize(1000, 800);
        window.show();
    }
    ~Window() { t.state.codeRunner().terminate(); }
    OutputView* output() const { return window.findChild<OutputView*>(); }
    QString shown() const { return output() ? output()->textView()->toPlainText() : QString(); }
    void run(const QString& name, const QByteArray& text) {
        t.state.openFile(t.file(name, text));
        t.state.runCurrentFile();
    }
};

// The view shows what the runner posts and nothing of its own opening line, which stays in
// the runner's output; it ends scrolled to the end.
TEST(OutputViewRuns, showsWhatTheRunPostsAndFollowsTheEnd) {
    Window w;
    w.run("short.sh", "echo one\necho two >&2\nexit 3\n");
    WAIT_FOR(w.shown().endsWith(exitLine(3)));
    EXPECT_EQ(w.shown(), "one\n[ERROR] two\n" + exitLine(3));
    EXPECT_TRUE(w.t.state.codeRunner().output().startsWith("Running short.sh...\n"));
    QScrollBar* bar = w.output()->textView()->verticalScrollBar();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);

    w.run("long.sh", "i=0; while [ $i -lt 500 ]; do echo line $i; i=$((i+1)); done\n");
    WAIT_FOR(w.shown().endsWith(exitLine(0)));
    EXPECT_TRUE(w.shown().startsWith("line 0\n"));
    QCoreApplication::processEvents();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(OutputViewRuns, aCharacterSplitBetweenReadsArrivesWhole) {
    Window w;
    // "한" is ED 95 9C: two bytes, a pause, the last byte.
    w.run("split.py", "import sys, time\nout = sys.stdout.buffer\n"
                      "out.write(b'A\\xed\\x95'); out.flush(); time.sleep(0.3)\n"
                      "out.write(b'\\x9c\\n'); out.flush()\n");
    WAIT_FOR(w.shown().endsWith(exitLine(0)));
    EXPECT_EQ(w.shown(), QString::fromUtf8("A한\n") + exitLine(0));
}

TEST(OutputView, aTurnLaysOutOnlyRowsNearTheScreenHoweverMuchArrives) {
    OutputView view;
    view.resize(700, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    OutputTextView* text = view.textView();
    QString piece;
    for (int i = 0; i < 2000; ++i)
        piece += QStringLiteral(
                     "a line of program output that is long enough to wrap in a narrow view, number %1\n")
                     .arg(i);
    qsizetype previous = 0;
    for (int round = 0; round < 50; ++round) {
        view.append(piece);
        view.append(QStringLiteral("[ERROR] a second piece in the same turn\n"));
        QCoreApplication::processEvents();
        text->viewport()->repaint();
        const qsizetype laidOut = text->rowsLaidOut() - previous;
        previous = text->rowsLaidOut();
        // About 20 rows fit: finding the end and painting them, not the 2,000 new rows.
        ASSERT_LE(laidOut, 100) << "round " << round;
    }
    QScrollBar* bar = text->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view.blocks().rowCount(), 50 * 2001 + 1);

    // Scrolled up, more output brings the view back to the end, laying out rows near it only.
    bar->setValue(bar->maximum() - 5000);
    view.append(piece);
    QCoreApplication::processEvents();
    text->viewport()->repaint();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_LE(text->rowsLaidOut() - previous, 100);

    text->selectAll();
    EXPECT_EQ(text->selectedText(), view.output());
}

// Told not to follow the end, the text view keeps the same rows on screen when rows are
// dropped from the front.
TEST(OutputTextView, withoutFollowingTheEndTheSameTextStaysOnScreenWhenTheStartIsDropped) {
    OutputBlocks blocks;
    blocks.setLimit(20000);
    OutputTextView view(blocks);
    view.resize(500, 200);
    view.show();
    for (int i = 0; i < 3000; ++i)
        blocks.append(QStringLiteral("row %1\n").arg(i));
    view.textChanged(true);
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->maximum() - 1000);
    const QString topRow = blocks.row(bar->value());
    for (int i = 0; i < 300; ++i)
        blocks.append(QStringLiteral("new %1\n").arg(i));
    view.textChanged(false);
    EXPECT_TRUE(blocks.text().startsWith(droppedOutputLine));
    EXPECT_EQ(blocks.row(bar->value()), topRow);
}

} // namespace
