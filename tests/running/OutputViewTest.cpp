// The Output tab with real runs: the run's header stays in view while the output is
// shorter than the view, standard error and the exit line arrive exactly, a character split
// between reads stays whole, and however much arrives, a turn lays out only rows near the
// screen.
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

TEST(OutputViewRuns, aShortRunShowsItsHeaderUntilTheOutputPassesTheViewsHeight) {
    Window w;
    w.run("short.sh", "echo one\necho two >&2\nexit 3\n");
    WAIT_FOR(w.shown().endsWith(exitLine(3)));
    EXPECT_EQ(w.shown(), "Running short.sh...\none\n[ERROR] two\n" + exitLine(3));
    QScrollBar* bar = w.output()->textView()->verticalScrollBar();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0); // the header is the first row on screen

    // A long run starts at its header, then follows the end.
    w.run("long.sh", "i=0; while [ $i -lt 500 ]; do echo line $i; i=$((i+1)); done\n");
    WAIT_FOR(w.shown().endsWith(exitLine(0)));
    EXPECT_TRUE(w.shown().startsWith("Running long.sh...\nline 0\n"));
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
    EXPECT_EQ(w.shown(), "Running split.py...\n" + QString::fromUtf8("A한\n") + exitLine(0));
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

    // Scrolled up, the rows on screen stay put while more arrives.
    bar->setValue(bar->maximum() - 5000);
    const int top = bar->value();
    view.append(piece);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), top);

    text->selectAll();
    EXPECT_EQ(text->selectedText(), view.output());
}

TEST(OutputView, scrolledUpTheSameTextStaysOnScreenWhenTheStartIsDropped) {
    OutputView view;
    view.setLimit(20000);
    view.resize(500, 200);
    view.show();
    for (int i = 0; i < 3000; ++i)
        view.append(QStringLiteral("row %1\n").arg(i));
    QCoreApplication::processEvents();
    QScrollBar* bar = view.textView()->verticalScrollBar();
    bar->setValue(bar->maximum() - 1000);
    const QString topRow = view.blocks().row(bar->value());
    for (int i = 0; i < 300; ++i)
        view.append(QStringLiteral("new %1\n").arg(i));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.output().startsWith(droppedOutputLine));
    EXPECT_EQ(view.blocks().row(bar->value()), topRow);
}

} // namespace
