// The Edit menu owns Ctrl+C, Ctrl+A, Ctrl+X, Ctrl+V and Ctrl+Z: pressed on the focused view
// of the real window, they reach that view whatever it is (Output, Terminal, Problems, the
// diff viewer, a list), so nobody pastes an old clipboard because Copy silently did nothing.
#include "Eventually.h"
#include "Features/Runner/CodeRunner.h"
#include "Features/SourceControl/DiffDocument.h"
#include "Features/Terminal/TerminalSession.h"
#include "Services/NotificationHub.h"
#include "TestState.h"
#include "Views/BottomPanel/OutputTextView.h"
#include "Views/BottomPanel/ProblemsView.h"
#include "Views/MainWindow.h"
#include "Views/SourceControl/DiffCanvas.h"
#include "Views/Terminal/TerminalTextView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A real, shown and active main window, so key presses travel the same route a user's would. The
// clipboard starts with known text, so a Copy that does nothing can be told apart from one that
// worked.
struct Window {
    kelvotest::TestState t;
    MainWindow window{t.state, {}};
    Window() {
        // A quit request does nothing here, so no test can end the process by accident.
        window.setQuitHandler([] {});
        window.resize(1200, 800);
        window.show();
        window.activateWindow();
        // Keys only reach the focused widget of the active window, so every test waits for
        // activation first.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::clipboard()->setText("old clipboard");
    }
    // The destructor body runs before the members are destroyed, so the runner is stopped while
    // the window and state still exist.
    ~Window() { t.state.codeRunner().terminate(); }

    // Gives `view` the focus; the keys go to it as the user's would.
    bool focus(QWidget* view) {
        // A focus change can arrive after the call returns, so `focus` waits up to 5 seconds for
        // the focus widget to become `view`. It returns false if that never happens.
        view->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([view] { return QApplication::focusWidget() == view; }, 5000);
    }
    // Sends one press of `key` with Ctrl held to `view` directly.
    static void press(QWidget* view, Qt::Key key) { QTest::keyClick(view, key, Qt::ControlModifier); }
    static QString clipboard() { return QApplication::clipboard()->text(); }
};

} // namespace

TEST(EditKeys, copyAndSelectAllInTheOutputTab) {
    Window w;
    w.t.state.setShowBottomPanel(true);
    w.t.state.setBottomPanelTab(BottomPanelTab::output);
    // The output is posted before the view is looked up. What it shows reaches the screen later,
    // hence the eventual check.
    NotificationHub::shared().post(NotificationName::codeOutput, QStringLiteral("first\nsecond\n"));
    auto* output = w.window.findChild<OutputTextView*>();
    ASSERT_NE(output, nullptr);
    ASSERT_EVENTUALLY_EQ(output->toPlainText(), QString("first\nsecond\n"));
    ASSERT_TRUE(w.focus(output));

    Window::press(output, Qt::Key_C); // nothing selected: the clipboard keeps what it had
    EXPECT_EQ(Window::clipboard(), "old clipboard");
    Window::press(output, Qt::Key_A);
    // Ctrl+A must select everything the view holds, including the final newline.
    EXPECT_EQ(output->selectedText(), "first\nsecond\n");
    Window::press(output, Qt::Key_C);
    EXPECT_EQ(Window::clipboard(), "first\nsecond\n");
    // Output is read-only: cutting and pasting change nothing.
    Window::press(output, Qt::Key_X);
    // X and V are both pressed before a single check, which catches a change made by either one.
    Window::press(output, Qt::Key_V);
    EXPECT_EQ(output->toPlainText(), "first\nsecond\n");
}

TEST(EditKeys, selectAndCopyTheProblemsText) {
    Window w;
    w.t.state.setShowBottomPanel(true);
    w.t.state.setBottomPanelTab(BottomPanelTab::problems);
    auto* problems = w.window.findChild<ProblemsView*>();
    ASSERT_NE(problems, nullptr);
    // The first label child of the Problems view holds its message.
    auto* message = problems->findChild<QLabel*>();
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(w.focus(message));
    Window::press(message, Qt::Key_A);
    Window::press(message, Qt::Key_C);
    EXPECT_EQ(Window::clipboard(), "No problems detected");
}

// Cut and Paste in the terminal act on the command line only; the transcript never changes.
TEST(EditKeys, theTerminalCopiesEverythingAndCutsOnlyTheCommand) {
    Window w;
    w.t.state.setShowBottomPanel(true);
    w.t.state.setBottomPanelTab(BottomPanelTab::terminal);
    auto* terminal = w.window.findChild<TerminalTextView*>();
    ASSERT_NE(terminal, nullptr);
    // The shell is ready once its prompt, ending in " $ ", is shown; starting it may take up to 10
    // seconds.
    ASSERT_EVENTUALLY_WITHIN(10000, terminal->toPlainText().endsWith(" $ "));
    // The transcript is captured before typing, so every later check can tell the transcript apart
    // from the command line.
    const QString transcript = terminal->toPlainText();
    ASSERT_TRUE(w.focus(terminal));
    QTest::keyClicks(terminal, "echo one");

    Window::press(terminal, Qt::Key_A);
    Window::press(terminal, Qt::Key_C);
    // Select all followed by Copy takes the transcript and the typed command together.
    EXPECT_EQ(Window::clipboard(), transcript + "echo one");
    // Even with everything selected, Cut removes and copies only "echo one", leaving the
    // transcript as it was.
    Window::press(terminal, Qt::Key_X);
    EXPECT_EQ(terminal->toPlainText(), transcript);
    EXPECT_EQ(Window::clipboard(), "echo one");
    Window::press(terminal, Qt::Key_A);
    Window::press(terminal, Qt::Key_V); // over everything: into the command line
    EXPECT_EQ(terminal->toPlainText(), transcript + "echo one");
    // Undo leaves both the pasted command and the transcript unchanged here.
    Window::press(terminal, Qt::Key_Z);
    EXPECT_EQ(terminal->toPlainText(), transcript + "echo one");
    EXPECT_EQ(terminal->currentCommand(), "echo one");
}

TEST(EditKeys, selectAndCopyInTheDiffViewer) {
    Window w;
    // One hunk that replaces "old line" with "new line".
    DiffDocumentBuilder builder;
    builder.append(
        "diff --git a/f.txt b/f.txt\n--- a/f.txt\n+++ b/f.txt\n@@ -1 +1 @@\n-old line\n+new line\n");
    // Parenting the canvas to the active window lets it take the focus and receive the keys.
    auto* canvas = new DiffCanvas(&w.window);
    canvas->setDocument(builder.finish());
    canvas->setGeometry(0, 0, 600, 300);
    canvas->show();
    ASSERT_TRUE(w.focus(canvas));
    Window::press(canvas, Qt::Key_A);
    Window::press(canvas, Qt::Key_C);
    // Only the two changed lines are checked; the rest of the copied text's layout is not fixed by
    // this test.
    EXPECT_TRUE(Window::clipboard().contains("old line")) << Window::clipboard().toStdString();
    EXPECT_TRUE(Window::clipboard().contains("new line")) << Window::clipboard().toStdString();
}

TEST(EditKeys, copyTheSelectedRowOfTheFileTree) {
    Window w;
    // The project lives in the test state's temporary folder, with two files.
    const QString project = w.t.dir.path() + "/project";
    ASSERT_TRUE(QDir().mkpath(project));
    kelvotest::writeFile(project + "/alpha.txt", "a");
    kelvotest::writeFile(project + "/beta.txt", "b");
    w.t.state.setCurrentProject(QUrl::fromLocalFile(project));
    auto* tree = w.window.findChild<QAbstractItemView*>("fileTreeList");
    ASSERT_NE(tree, nullptr);
    // The tree fills in after the project is set, so the test waits up to 10 seconds for at least
    // the two rows.
    ASSERT_EVENTUALLY_WITHIN(10000, tree->model() && tree->model()->rowCount() >= 2);
    QModelIndex beta;
    // Rows are matched by their shown name, because the test assumes no order.
    for (int row = 0; row < tree->model()->rowCount(); ++row)
        if (tree->model()->index(row, 0).data().toString() == "beta.txt")
            beta = tree->model()->index(row, 0);
    ASSERT_TRUE(beta.isValid());
    // Only the current index is set, and that alone decides what Ctrl+C copies.
    tree->setCurrentIndex(beta);
    ASSERT_TRUE(w.focus(tree));
    Window::press(tree, Qt::Key_C);
    EXPECT_EQ(Window::clipboard(), "beta.txt");
}
