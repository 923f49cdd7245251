// The terminal in the real main window, driven by key events: running, editing only after
// the prompt, exit, and a terminal that outlives hiding the panel or leaving its tab.
#include "Views/Terminal/TerminalView.h"
#include "App/AppState.h"
#include "Eventually.h"
#include "QtPrinters.h"
#include "TerminalFixture.h"
#include "Views/BottomPanel/BottomPanel.h"
#include "Views/MainWindow.h"
#include "Views/WorkbenchView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPaintEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using kelvotest::groupGone;
using kelvotest::Terminal;

namespace {

// The application's own state, as the terminal's exit reaches it.
struct Window {
    // AppState is shared between tests, so changes made here outlive the Window unless undone.
    AppState& state = AppState::shared();
    MainWindow window{state, {}};
    // The terminal tab is chosen and the panel shown, so the window opens with the terminal
    // visible.
    Window() {
        state.setBottomPanelTab(BottomPanelTab::terminal);
        state.setShowBottomPanel(true);
        window.resize(1200, 800);
        window.show();
    }
    // Only the panel's visibility is reset, so the next test starts with the panel hidden; the
    // chosen tab stays as it was.
    ~Window() { state.setShowBottomPanel(false); }

    // Null when the panel is hidden or shows another tab's content; tests use this to tell whether
    // the terminal is on screen.
    TerminalView* terminal() const {
        auto* panel = qobject_cast<BottomPanel*>(window.workbench()->bottomPanel());
        return panel ? qobject_cast<TerminalView*>(panel->content()) : nullptr;
    }
    QString text() const { return terminal()->textView()->toPlainText(); }
    bool waitForPrompt() const {
        // Waits up to 5 s both for the terminal to exist and for a prompt to end its text.
        return QTest::qWaitFor([this] { return terminal() && text().endsWith(QLatin1String(" $ ")); }, 5000);
    }
};

} // namespace

TEST(TerminalView, runsWhatIsTypedAndGivesANewPrompt) {
    Window w;
    ASSERT_TRUE(w.waitForPrompt());
    TerminalTextView* view = w.terminal()->textView();
    // The shell is set to bash after the first prompt; the check expects output as bash gives it.
    w.terminal()->session()->setShell("/bin/bash");
    QTest::keyClicks(view, "echo hi");
    // Return runs the command whatever modifiers are held.
    QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier); // any modifiers run it
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.text().endsWith("echo hi\nhi\n\n" + QDir::homePath() + " $ "); }, 10000))
        << w.text().toStdString();
    // Once the command runs, the command line starts out empty behind the new prompt.
    EXPECT_EQ(view->currentCommand(), "");
}

TEST(TerminalView, exitHidesTheBottomPanelAndTheNextShowingStartsANewSession) {
    Window w;
    ASSERT_TRUE(w.waitForPrompt());
    // QPointer goes null when the view is destroyed, which later shows that exit removed this
    // terminal.
    QPointer<TerminalView> first = w.terminal();
    first->session()->setShell("/bin/bash");
    // A background and a foreground sleep both live in the session's process group.
    QTest::keyClicks(first->textView(), "sleep 1000 & sleep 1000");
    QTest::keyClick(first->textView(), Qt::Key_Return);
    ASSERT_TRUE(first->session()->isRunning());
    const qint64 group = first->session()->processGroup();
    // Hiding and showing the panel must keep the same view and session, with its command still
    // running.
    w.state.setShowBottomPanel(false);
    w.state.setShowBottomPanel(true);
    ASSERT_EQ(w.terminal(), first.data());
    // sendInterrupt is called directly, as on Escape; the wait is longer than the session's
    // default grace period.
    first->session()->sendInterrupt();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->session()->isRunning(); }, 15000));
    ASSERT_TRUE(w.waitForPrompt());

    QTest::keyClicks(w.terminal()->textView(), "exit");
    QTest::keyClick(w.terminal()->textView(), Qt::Key_Return);
    // exit hides the panel, removes the bottom panel, destroys the view and ends the process
    // group.
    EXPECT_FALSE(w.state.showBottomPanel());
    EXPECT_EQ(w.window.workbench()->bottomPanel(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull() && groupGone(group); }, 15000));

    w.state.setShowBottomPanel(true);
    ASSERT_TRUE(w.waitForPrompt());
    // The next showing starts with a new banner and an empty history, so nothing of the first
    // session remains.
    EXPECT_TRUE(w.text().startsWith("KelvoStudio Terminal v2.0\n"));
    EXPECT_TRUE(w.terminal()->session()->history().isEmpty());
}

TEST(TerminalView, mendLivesOnWhileThePanelIsHiddenOrAnotherTabIsShown) {
    Window w;
    ASSERT_TRUE(w.waitForPrompt());
    QPointer<TerminalView> terminal = w.terminal();
    TerminalSession* session = terminal->session();
    session->setShell("/bin/bash");
    QTemporaryDir folder(kelvotest::testHome() + "/kept-XXXXXX");
    // Types a command, presses Return and waits up to 10 s until it has finished and a prompt ends
    // the text.
    const auto run = [&](const QString& command) {
        QTest::keyClicks(w.terminal()->textView(), command);
        QTest::keyClick(w.terminal()->textView(), Qt::Key_Return);
        return QTest::qWaitFor(
            [&] { return !session->isRunning() && w.text().endsWith(QLatin1String(" $ ")); }, 10000);
    };
    ASSERT_TRUE(run("cd " + folder.path()));
    ASSERT_TRUE(run("export KEPT_NAME=kept-value"));
    // A command still running while the panel goes away, and while Output is shown.
    QTest::keyClicks(terminal->textView(), "sleep 0.5; echo done-$KEPT_NAME");
    QTest::keyClick(terminal->textView(), Qt::Key_Return);
    ASSERT_TRUE(session->isRunning());

    // Two ways of taking the terminal off screen: hiding the panel, and switching the panel to the
    // output tab. Each is undone with true.
    for (const auto& away : std::initializer_list<std::function<void(bool)>>{
             [&](bool back) { w.state.setShowBottomPanel(back); },
             [&](bool back) {
                 w.state.setBottomPanelTab(back ? BottomPanelTab::terminal : BottomPanelTab::output);
             }}) {
        away(false);
        // While away the terminal is not reachable through the panel, yet its view still exists.
        EXPECT_EQ(w.terminal(), nullptr);
        EXPECT_FALSE(terminal.isNull());
        away(true);
        ASSERT_EQ(w.terminal(), terminal.data());
        EXPECT_TRUE(terminal->isVisible());
    }
    // Hidden while it ends: its output still arrives.
    w.state.setShowBottomPanel(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->isRunning(); }, 10000));
    w.state.setShowBottomPanel(true);
    ASSERT_EQ(w.terminal(), terminal.data());
    EXPECT_TRUE(w.text().contains("done-kept-value\n")) << w.text().toStdString();
    // The folder, the history and the exported variable all survive being hidden.
    EXPECT_EQ(session->currentDirectory(), folder.path());
    EXPECT_EQ(session->history().last(), "sleep 0.5; echo done-$KEPT_NAME");
    EXPECT_EQ(session->environment().value("KEPT_NAME"), "kept-value");
    EXPECT_TRUE(w.text().startsWith("KelvoStudio Terminal v2.0\n")); // the same text, not a new banner
}

TEST(TerminalView, editingNeverReachesBeforeTheCommandStart) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    const QString promptText = t.text();

    // At an empty command line neither Backspace nor word deletion removes any of the prompt.
    QTest::keyClick(&t.view, Qt::Key_Backspace);
    QTest::keyClick(&t.view, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(t.text(), promptText);

    QTest::keyClicks(&t.view, "ab");
    QTest::keyClick(&t.view, Qt::Key_Backspace);
    EXPECT_EQ(t.text(), promptText + "a");
    QTest::keyClicks(&t.view, " word");
    // Three word deletions are more than "a word" needs; the extra ones stop at the command start.
    QTest::keyClick(&t.view, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(&t.view, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(&t.view, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(t.text(), promptText);

    // A selection reaching into the transcript is neither deleted nor typed over; typing
    // goes to the command instead.
    QTextCursor all = t.view.textCursor();
    all.select(QTextCursor::Document);
    t.view.setTextCursor(all);
    QTest::keyClick(&t.view, Qt::Key_Backspace);
    QTest::keyClick(&t.view, Qt::Key_Delete);
    EXPECT_EQ(t.text(), promptText);
    // With the caret at the very start, typing goes to the end of the command, not into the
    // banner.
    QTextCursor start = t.view.textCursor();
    start.setPosition(0);
    t.view.setTextCursor(start);
    QTest::keyClicks(&t.view, "ls");
    EXPECT_EQ(t.text(), promptText + "ls");
    EXPECT_EQ(t.view.currentCommand(), "ls");
    // The typed text takes the plain text colour, not the prompt's colour it follows.
    EXPECT_EQ(t.colorAt(t.text().size() - 1), TerminalColors::text());
}

// As in a terminal, text typed, pasted or deleted where the selection or the caret reaches
// before the prompt goes to the command line: the part of a selection in the command is what
// is replaced or deleted, a caret before the prompt types at the end, and the transcript
// never changes.
TEST(TerminalView, editsOverTheTranscriptGoToTheCommandLine) {
    // Where the selection or caret is placed before each edit.
    enum class Where { everything, transcriptOnly, acrossThePrompt, caretInTranscript };
    struct Case {
        const char* name;
        Where where;
        std::function<void(TerminalTextView&)> edit;
        // With "ls -l" typed first and the selection running from position 2 to three past the
        // command start, the selected part of the command is "ls "; typing "cat" over it gives
        // "cat-l", and Backspace or cut gives "-l".
        QString command; // after the edit; the command typed first is "ls -l"
        QString clipboard;
    };
    const auto keys = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [key, modifiers](TerminalTextView& v) { QTest::keyClick(&v, key, modifiers); };
    };
    const auto typed = [](const char* text) {
        return [text](TerminalTextView& v) { QTest::keyClicks(&v, text); };
    };
    const Case cases[] = {
        {"typeOverEverything", Where::everything, typed("pwd"), "pwd", "pasted"},
        {"typeOverTheTranscriptOnly", Where::transcriptOnly, typed("x"), "ls -lx", "pasted"},
        {"typeOverAcrossThePrompt", Where::acrossThePrompt, typed("cat"), "cat-l", "pasted"},
        {"typeWithTheCaretInTheTranscript", Where::caretInTranscript, typed("a"), "ls -la", "pasted"},
        {"keypadEnterWithTheCaretInTheTranscript", Where::caretInTranscript, keys(Qt::Key_Enter), "ls -l\n",
         "pasted"},
        {"pasteOverEverything", Where::everything, keys(Qt::Key_V, Qt::ControlModifier), "pasted", "pasted"},
        {"pasteWithTheCaretInTheTranscript", Where::caretInTranscript, keys(Qt::Key_V, Qt::ControlModifier),
         "ls -lpasted", "pasted"},
        {"backspaceOverAcrossThePrompt", Where::acrossThePrompt, keys(Qt::Key_Backspace), "-l", "pasted"},
        {"deleteOverEverything", Where::everything, keys(Qt::Key_Delete), "", "pasted"},
        {"deleteOverTheTranscriptOnly", Where::transcriptOnly, keys(Qt::Key_Delete), "ls -l", "pasted"},
        {"deleteWithTheCaretInTheTranscript", Where::caretInTranscript, keys(Qt::Key_Delete), "ls -l",
         "pasted"},
        {"cutOverAcrossThePrompt", Where::acrossThePrompt, keys(Qt::Key_X, Qt::ControlModifier), "-l", "ls "},
        // Nothing of it is in the command: copied, left in place.
        {"cutOverTheTranscriptOnly", Where::transcriptOnly, keys(Qt::Key_X, Qt::ControlModifier), "ls -l",
         "Kelvo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new terminal for each case, so every case starts from the same banner and prompt.
        Terminal t;
        ASSERT_TRUE(t.waitForPrompt());
        const QString transcript = t.text();
        QTest::keyClicks(&t.view, "ls -l");
        // The clipboard is reset each time, so the final check shows whether a cut copied
        // anything.
        QApplication::clipboard()->setText("pasted");
        QTextCursor cursor = t.view.textCursor();
        switch (c.where) {
        case Where::everything:
            cursor.select(QTextCursor::Document);
            break;
        case Where::transcriptOnly:
            cursor.setPosition(0);
            // Positions 0 to 5 lie inside the banner, so nothing of the command is selected; the
            // cut case copies these five characters.
            cursor.setPosition(5, QTextCursor::KeepAnchor);
            break;
        case Where::acrossThePrompt:
            cursor.setPosition(2);
            cursor.setPosition(int(t.view.commandStart()) + 3, QTextCursor::KeepAnchor);
            break;
        case Where::caretInTranscript:
            // A bare caret inside the banner, with no selection.
            cursor.setPosition(3);
            break;
        }
        t.view.setTextCursor(cursor);
        c.edit(t.view);
        // The text before the command must be exactly as it was; only the command part differs.
        EXPECT_EQ(t.text(), transcript + c.command);
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
    }
}

// Ctrl+A over the whole terminal, then a new command typed over it: the command runs, and
// what was shown before stays.
TEST(TerminalView, aCommandTypedOverEverythingRuns) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    t.run("echo two");
    const QString transcript = t.text();
    ASSERT_TRUE(transcript.contains("echo two\ntwo\n"));
    // Ctrl+A selects the whole document, banner and earlier output included.
    QTest::keyClick(&t.view, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(t.view.textCursor().hasSelection());
    EXPECT_EQ(t.run("echo three"), "\nthree\n");
    // The earlier transcript stays whole, with the new command and its output after it.
    EXPECT_TRUE(t.text().startsWith(transcript + "echo three\nthree\n")) << t.text().toStdString();
    EXPECT_EQ(t.session.history().last(), "echo three");
}

TEST(TerminalView, wideAndCombinedCharactersDoNotShiftTheCommandStart) {
    Terminal t;
    // The folder name holds a combining accent and an emoji, so the prompt mixes characters of
    // different UTF-16 length.
    QTemporaryDir dir(kelvotest::testHome() + QString::fromUtf8("/e\u0301moji-😀-XXXXXX"));
    t.session.executeCommand("cd " + dir.path());
    ASSERT_TRUE(t.waitForPrompt());
    // Typed as text: key events carry only Latin-1.
    t.view.insertPlainText(QString::fromUtf8("echo 'ａ😀e\u0301'"));
    EXPECT_EQ(t.view.currentCommand(), QString::fromUtf8("echo 'ａ😀e\u0301'"));
    // run with an empty string presses Return on the inserted command, so the returned text starts
    // with the command line.
    EXPECT_EQ(t.run(""), QString::fromUtf8("echo 'ａ😀e\u0301'\nａ😀e\u0301\n"));
    QTest::keyClicks(&t.view, "echo x");
    // Keys typed afterwards still land at the command start the view keeps.
    EXPECT_EQ(t.view.currentCommand(), "echo x");
}

TEST(TerminalView, takesNoTypingWhileACommandRuns) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    // sleep 1000 stays running while keys are pressed.
    t.type("sleep 1000");
    const QString before = t.text();
    QTest::keyClicks(&t.view, "typed");
    QTest::keyClick(&t.view, Qt::Key_Return);
    QTest::keyClick(&t.view, Qt::Key_Backspace);
    // Typing, Return and Backspace while a command runs change nothing in the text.
    EXPECT_EQ(t.text(), before);
    QTest::keyClick(&t.view, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.session.isRunning(); }, 10000));
    // After Escape ends the command, typing reaches the command line again.
    QTest::keyClicks(&t.view, "ok");
    EXPECT_EQ(t.view.currentCommand(), "ok");
}

TEST(TerminalView, aKeystrokeReadsTheCommandNotTheScrollback) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    // More lines than the view keeps, so the document is trimmed to defaultMaxLines.
    AnsiText lines;
    for (int i = 0; i < TerminalTextView::defaultMaxLines + 10; ++i)
        lines.append(QStringLiteral("output line %1\n").arg(i), TerminalColors::text());
    t.view.appendOutput(lines);
    t.view.appendPrompt();
    EXPECT_EQ(t.view.document()->blockCount(), TerminalTextView::defaultMaxLines);

    // charactersRead counts what the view has read from its text; the count taken before the keys
    // lets only their own reads be measured.
    const qsizetype before = t.view.charactersRead();
    QTest::keyClicks(&t.view, "pwd");
    QTest::keyClick(&t.view, Qt::Key_Tab);
    QTest::keyClick(&t.view, Qt::Key_Up);
    QTest::keyClick(&t.view, Qt::Key_Return);
    // Typing, completion, recall and Return together read at most 20 characters, far fewer than
    // the scrollback holds, so each reads only the command line.
    EXPECT_LE(t.view.charactersRead() - before, 20);
    EXPECT_TRUE(t.text().endsWith("$ pwd\n" + QDir::homePath() + "\n" + QDir::homePath() + " $ "));
}

namespace {

// The height of the viewport redrawn, summed over its paint events.
class PaintedHeight : public QObject {
public:
    // Summed by eventFilter; reset to 0 before each measured step.
    int height = 0;

protected:
    // Adds the height of every rectangle in each paint event's region and returns false, so the
    // viewport still paints.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                height += rect.height();
        return false;
    }
};

} // namespace

TEST(TerminalView, recallingACommandRedrawsOnlyTheCommandLine) {
    Terminal t;
    // The view must be on screen for paint events to reach its viewport.
    t.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.view));
    ASSERT_TRUE(t.waitForPrompt());
    AnsiText lines;
    // 500 lines of output, so a full redraw would be far taller than one line.
    for (int i = 0; i < 500; ++i)
        lines.append(QStringLiteral("output line %1\n").arg(i), TerminalColors::text());
    t.view.appendOutput(lines);
    t.view.appendPrompt();
    t.run("echo a command longer than the others");
    t.run("echo b");
    // Lets pending paints from the setup finish before counting starts.
    QTest::qWait(50);

    PaintedHeight painted;
    t.view.viewport()->installEventFilter(&painted);
    const int line = t.view.fontMetrics().lineSpacing();
    // Longer, shorter, empty, back from empty: each replaces the command in place.
    const struct {
        Qt::Key key;
        const char* command;
    } steps[] = {{Qt::Key_Up, "echo b"},
                 {Qt::Key_Up, "echo a command longer than the others"},
                 {Qt::Key_Down, "echo b"},
                 {Qt::Key_Down, ""},
                 {Qt::Key_Up, "echo b"}};
    // Each step waits for some paint, then 20 ms more for the rest, and allows at most two line
    // heights redrawn.
    for (const auto& step : steps) {
        painted.height = 0;
        QTest::keyClick(&t.view, step.key);
        EXPECT_EQ(t.view.currentCommand(), step.command);
        ASSERT_EVENTUALLY(painted.height > 0);
        QTest::qWait(20);
        EXPECT_LE(painted.height, 2 * line) << step.command;
    }
    // After the steps the line holds "echo b", right after the last prompt.
    EXPECT_TRUE(t.text().endsWith(QDir::homePath() + " $ echo b"));
}
