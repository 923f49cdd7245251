/*
 * Tests what running the current document does: nothing without a document, an error for an
 * untitled document whose language cannot run, the runner deciding by the saved file's own type, a
 * second run leaving a running one's output alone, and Run in Terminal only showing the bottom
 * panel. OutputRecorder listens on the shared NotificationHub and turns each clear and output
 * notification into one string, so a test can compare the whole sequence at once. The tests call
 * processEvents before checking so that anything queued by the run gets handled first.
 */
#include "AppStateFixture.h"
#include "Eventually.h"
#include "Features/Runner/CodeRunner.h"
#include "Services/NotificationHub.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Records the output view's notifications in the order they arrive.
class OutputRecorder {
public:
    OutputRecorder() {
        // Each clearOutput adds "clear" and each codeOutput adds "output:" plus the notification's
        // object as text, keeping arrival order.
        NotificationHub::shared().observe(NotificationName::clearOutput, &m_context,
                                          [this](const Notification&) { events << "clear"; });
        NotificationHub::shared().observe(
            NotificationName::codeOutput, &m_context,
            [this](const Notification& n) { events << "output:" + n.object.toString(); });
    }
    QStringList events;

private:
    QObject m_context;
};

TEST_F(AppStateTest, runWithoutADocumentDoesNothing) {
    OutputRecorder recorder;
    state->runCurrentFile();
    QCoreApplication::processEvents();
    // The defaults stay as they were: the panel is hidden and its tab is the terminal.
    EXPECT_FALSE(state->showBottomPanel());
    EXPECT_EQ(state->bottomPanelTab(), BottomPanelTab::terminal);
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(AppStateTest, runOfAnUntitledDocumentInALanguageThatCannotRunSaysSo) {
    OutputRecorder recorder;
    state->openSnippet("select 1;", Language::sql, std::nullopt);
    state->runCurrentFile();
    QCoreApplication::processEvents();
    const QString message = "Error: language 'SQL' is not runnable.";
    EXPECT_TRUE(state->showBottomPanel());
    EXPECT_EQ(state->bottomPanelTab(), BottomPanelTab::output);
    EXPECT_EQ(state->codeRunner().output(), message);
    // "clear" comes before the error, so the output view is emptied before the message is shown.
    EXPECT_EQ(recorder.events, (QStringList{"clear", "output:" + message}));
}

TEST_F(AppStateTest, runOfASavedFileAsksTheRunnerWhateverTheLanguage) {
    OutputRecorder recorder;
    state->openFile(makeFile("query.sql", "select 1;"));
    state->runCurrentFile();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state->showBottomPanel());
    EXPECT_EQ(state->bottomPanelTab(), BottomPanelTab::output);
    // The runner, not the language, decides: it has nothing that runs .sql files and says so.
    const QString unsupported = "Error: Unsupported file type '.sql'";
    EXPECT_EQ(recorder.events, (QStringList{"clear", "output:" + unsupported}));
    EXPECT_EQ(state->codeRunner().output(), unsupported);

    // A saved shell script shown as SQL still runs as the shell script it is.
    recorder.events.clear();
    // The shell's own arithmetic turns $((6*7)) into 42, so "ran-42" shows that a shell ran the
    // script even though it is shown as SQL.
    state->openFile(makeFile("script.sh", "echo ran-$((6*7))\n"));
    state->currentDocument()->setExplicitLanguage(Language::sql);
    state->runCurrentFile();
    // The script's output arrives while the process runs, so the test waits for the exit line
    // before comparing the full sequence.
    ASSERT_EVENTUALLY_WITHIN(20000, recorder.events.join("|").contains("Process exited"));
    EXPECT_EQ(recorder.events.join("|"), "clear|output:ran-42\n|output:\n\nProcess exited with code 0\n");
}

TEST_F(AppStateTest, runWhileARunIsGoingLeavesTheOutputAlone) {
    state->openFile(makeFile("wait.sh", "sleep 1\n"));
    state->runCurrentFile();
    // If the first run has already ended, there is no run going on to test against.
    if (!state->codeRunner().isRunning())
        GTEST_SKIP() << "this code runner does not keep a run going";
    OutputRecorder recorder;
    state->runCurrentFile();
    QCoreApplication::processEvents();
    EXPECT_FALSE(recorder.events.contains("clear"));
    // Polls up to 1000 times at 10 ms each, about 10 s, so that "sleep 1" ends before the test
    // does.
    for (int i = 0; i < 1000 && state->codeRunner().isRunning(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(state->codeRunner().isRunning());
}

TEST_F(AppStateTest, runInTerminalOnlyShowsTheBottomPanel) {
    // Output is chosen first, so the check below shows that runInTerminal leaves the chosen tab as
    // it was.
    state->setBottomPanelTab(BottomPanelTab::output);
    state->runInTerminal();
    EXPECT_TRUE(state->showBottomPanel());
    EXPECT_EQ(state->bottomPanelTab(), BottomPanelTab::output);
}

} // namespace
