// Running through the real main window, offscreen: a program that never ends can be stopped
// from the Run menu; Run runs what the user sees; the Output tab keeps the run's text when
// the panel switches tabs or hides; the view follows the end only while it shows the end.
#include "Features/Runner/CodeRunner.h"
#include "Services/NotificationHub.h"
#include "Services/UserNotices.h"
#include "Views/BottomPanel/OutputView.h"
#include "Views/MainMenu.h"
#include "Views/MainWindow.h"
#include "views/TestState.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::TestState;

namespace {

// QTest's wait-and-check macros report to QTest, not to GoogleTest: wait, then assert here.
#define WAIT_FOR(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 20000)) << #condition

struct Window {
    TestState t;
    MainWindow window{t.state, {}};
    Window() {
        window.setQuitHandler([] {});
        t.state.codeRunner().setInterruptGracePeriod(100);
        window.show();
        window.activateWindow();
    }
    ~Window() { t.state.codeRunner().terminate(); }
    QAction* action(const QString& title) const { return window.mainMenu()->action(title); }
    OutputView* output() const { return window.findChild<OutputView*>(); }
    QString shown() const { return output() ? output()->textView()->toPlainText() : QString(); }
    // Opens `name` holding `text` as the current document.
    void open(const QString& name, const QByteArray& text) { t.state.openFile(t.file(name, text)); }
};

TEST(RunThroughTheWindow, mendStopEndsAProgramThatNeverEndsAndRunSaysWhileOneRuns) {
    Window w;
    QAction* stop = w.action("Stop");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Period));
    EXPECT_FALSE(stop->isEnabled());

    // A program that ignores SIGINT and never ends.
    w.open("stubborn.sh", "trap '' INT\necho started\nwhile :; do sleep 1; done\n");
    w.action("Run")->trigger();
    WAIT_FOR(w.shown().contains("started"));
    EXPECT_TRUE(w.t.state.codeRunner().isRunning());
    EXPECT_TRUE(stop->isEnabled());

    // A second Run (here of another document) is refused and says why in Output.
    w.open("other.sh", "echo other\n");
    w.action("Run")->trigger();
    WAIT_FOR(w.shown().contains("A program is still running."));
    EXPECT_TRUE(w.shown().contains("started"));

    stop->trigger();
    WAIT_FOR(!w.t.state.codeRunner().isRunning());
    WAIT_FOR(w.shown().endsWith("\n\nProcess stopped\n"));
    EXPECT_FALSE(w.shown().contains("Process exited with code "));
    EXPECT_FALSE(stop->isEnabled());

    // Now Run works again.
    w.action("Run")->trigger();
    WAIT_FOR(w.shown().contains("other\n"));
}

TEST(RunThroughTheWindow, mendTheStopShortcutReachesTheRunner) {
    Window w;
    w.open("endless.sh", "echo up\nexec sleep 600\n");
    w.action("Run")->trigger();
    WAIT_FOR(w.shown().contains("up"));
    QTest::keyClick(&w.window, Qt::Key_Period, Qt::ControlModifier);
    WAIT_FOR(!w.t.state.codeRunner().isRunning());
    WAIT_FOR(w.shown().endsWith("\n\nProcess stopped\n"));
}

TEST(RunThroughTheWindow, runSavesTheEditsFirstAndAFailedSaveStopsTheRun) {
    Window w;
    w.open("edited.sh", "echo old\n");
    w.t.state.currentDocument()->setContent("echo new\n");
    w.action("Run")->trigger();
    WAIT_FOR(w.shown().contains("Process exited with code 0"));
    // Only what the runner posts: its own opening line goes into its output, not the view.
    EXPECT_EQ(w.shown(), "new\n\n\nProcess exited with code 0\n");
    EXPECT_TRUE(w.t.state.codeRunner().output().startsWith("Running edited.sh...\nnew\n"));
    EXPECT_EQ(kelvotest::readFile(w.t.dir.path() + "/edited.sh"), QByteArray("echo new\n"));
    EXPECT_FALSE(w.t.state.currentDocument()->isModified());

    // The file's folder is gone: the save fails, says why, and nothing runs.
    const QString folder = w.t.dir.path() + "/gone";
    QDir().mkpath(folder);
    w.t.state.currentDocument()->setFileURL(QUrl::fromLocalFile(folder + "/edited.sh"));
    w.t.state.currentDocument()->setContent("echo never\n");
    QDir(folder).removeRecursively();
    QList<UserNotice> notices;
    QObject context;
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, &context,
                     [&](const UserNotice& n) { notices << n; });
    w.action("Run")->trigger();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].title, "“edited.sh” couldn’t be saved.");
    EXPECT_FALSE(w.t.state.codeRunner().isRunning());
    EXPECT_TRUE(w.t.state.currentDocument()->isModified());
    QTest::qWait(50);
    EXPECT_FALSE(w.shown().contains("never"));
}

TEST(RunThroughTheWindow, mendOutputSurvivesSwitchingTabsAndHidingThePanel) {
    Window w;
    // A character of three bytes, and bytes that are no UTF-8, on both streams.
    w.open("hello.sh", "printf 'hello \\355\\225\\234 \\377bad\\n'\n"
                       "printf 'oops \\355\\225\\n' >&2\n");
    w.action("Run")->trigger();
    WAIT_FOR(w.shown().contains("Process exited with code 0"));
    const QString shown = w.shown();
    EXPECT_FALSE(shown.contains("Running hello.sh"));
    EXPECT_TRUE(shown.contains(QString::fromUtf8("hello 한 \xEF\xBF\xBD"
                                                 "bad\n")));
    EXPECT_TRUE(shown.contains(QString::fromUtf8("[ERROR] oops \xEF\xBF\xBD")));

    // Made anew from what the runner kept: the same text.
    w.t.state.setBottomPanelTab(BottomPanelTab::problems);
    kelvotest::flushDeletes();
    EXPECT_EQ(w.output(), nullptr);
    w.t.state.setBottomPanelTab(BottomPanelTab::output);
    WAIT_FOR(!w.shown().isEmpty());
    EXPECT_EQ(w.shown(), shown);

    w.t.state.setShowBottomPanel(false);
    kelvotest::flushDeletes();
    w.t.state.setShowBottomPanel(true);
    WAIT_FOR(!w.shown().isEmpty());
    EXPECT_EQ(w.shown(), shown);
}

// New output scrolls the view to the end, also when the user had scrolled up.
TEST(RunThroughTheWindow, outputScrollsToTheEndWhenOutputArrives) {
    OutputView view;
    view.resize(400, 200);
    view.show();
    QScrollBar* bar = view.textView()->verticalScrollBar();
    for (int i = 0; i < 200; ++i)
        view.append(QString("line %1\n").arg(i));
    WAIT_FOR(bar->maximum() > 0 && bar->value() == bar->maximum());

    bar->setValue(10);
    for (int i = 0; i < 200; ++i)
        view.append(QString("more %1\n").arg(i));
    WAIT_FOR(view.textView()->toPlainText().contains("more 199"));
    WAIT_FOR(bar->value() == bar->maximum());
    EXPECT_GT(bar->maximum(), 10);

    bar->setValue(0);
    view.append("last\n");
    WAIT_FOR(view.textView()->toPlainText().endsWith("last\n"));
    WAIT_FOR(bar->value() == bar->maximum());
}

// What the view keeps is bounded: its start gives way to one line saying so, while the
// newest output stays whole, in the text it reports and on screen.
TEST(RunThroughTheWindow, outputViewKeepsOnlyTheNewestPart) {
    OutputView view;
    view.setLimit(1000);
    view.show();
    QString all;
    for (int i = 0; i < 500; ++i) {
        const QString piece = QString("piece %1\n").arg(i, 3, 10, QChar('0'));
        all += piece;
        view.append(piece);
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    WAIT_FOR(view.textView()->toPlainText().endsWith("piece 499\n"));
    for (const QString& kept : {view.output(), view.textView()->toPlainText()}) {
        EXPECT_LE(kept.size(), 1000);
        EXPECT_GT(kept.size(), 400);
        EXPECT_TRUE(kept.startsWith("[Earlier output was dropped]\npiece ")) << kept.left(60).toStdString();
        EXPECT_EQ(kept.count("[Earlier output was dropped]"), 1);
        EXPECT_TRUE(all.endsWith(kept.mid(29))) << "whole lines of the newest output";
    }
    // A single piece larger than the limit keeps its end.
    view.append(QString(5000, u'z') + "end\n");
    WAIT_FOR(view.textView()->toPlainText().endsWith("zend\n"));
    EXPECT_LE(view.output().size(), 1000);
    EXPECT_LE(view.shownCharacters(), 1000);
    view.clear();
    EXPECT_TRUE(view.output().isEmpty());
}

} // namespace
