#include "AppStateFixture.h"
#include "Features/Runner/CodeRunner.h"
#include "Services/NotificationHub.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Records the output view's notifications in the order they arrive.
class OutputRecorder {
public:
    OutputRecorder() {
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
    EXPECT_EQ(recorder.events, (QStringList{"clear", "output:" + message}));
}

TEST_F(AppStateTest, runOfASavedFileAsksTheRunnerWhateverTheLanguage) {
    OutputRecorder recorder;
    state->openFile(makeFile("query.sql", "select 1;"));
    state->runCurrentFile();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state->showBottomPanel());
    EXPECT_EQ(state->bottomPanelTab(), BottomPanelTab::output);
    ASSERT_FALSE(recorder.events.isEmpty());
    EXPECT_EQ(recorder.events.first(), "clear");
    EXPECT_FALSE(recorder.events.join("").contains("is not runnable"));
    EXPECT_FALSE(state->codeRunner().output().contains("is not runnable"));
}

TEST_F(AppStateTest, runWhileARunIsGoingLeavesTheOutputAlone) {
    state->openFile(makeFile("wait.sh", "sleep 1\n"));
    state->runCurrentFile();
    if (!state->codeRunner().isRunning())
        GTEST_SKIP() << "this code runner does not keep a run going";
    OutputRecorder recorder;
    state->runCurrentFile();
    QCoreApplication::processEvents();
    EXPECT_FALSE(recorder.events.contains("clear"));
    for (int i = 0; i < 1000 && state->codeRunner().isRunning(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(state->codeRunner().isRunning());
}

TEST_F(AppStateTest, runInTerminalOnlyShowsTheBottomPanel) {
    state->setBottomPanelTab(BottomPanelTab::output);
    state->runInTerminal();
    EXPECT_TRUE(state->showBottomPanel());
    EXPECT_EQ(state->bottomPanelTab(), BottomPanelTab::output);
}

} // namespace
