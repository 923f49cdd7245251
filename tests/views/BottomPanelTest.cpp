// The bottom panel's tabs and the output view: exact appends, clearing, scrolling, and a
// run's first message reaching a view that was created in the same turn.
#include "Views/BottomPanel/BottomPanel.h"
#include "Core/Editor/ThemeManager.h"
#include "Eventually.h"
#include "Services/NotificationHub.h"
#include "TestState.h"
#include "Views/BottomPanel/OutputView.h"
#include "Views/BottomPanel/ProblemsView.h"
#include "Views/MainWindow.h"
#include "Views/WorkbenchView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using kelvotest::flushDeletes;
using kelvotest::TestState;

namespace {

void post(NotificationName name, const QVariant& object = {}) {
    NotificationHub::shared().post(name, object);
}

} // namespace

TEST(OutputView, appendsEveryPieceExactlyAndClears) {
    OutputView view;
    EXPECT_EQ(view.bottomAnchor(), "outputBottom");
    EXPECT_TRUE(view.output().isEmpty());
    EXPECT_EQ(view.textView()->placeholderText(), "No output");

    const QStringList pieces{"Running",
                             " a.py...\n",
                             "",
                             "[ERROR] x\r\n",
                             QString::fromUtf8("é\u2028\u00a0tab\t"),
                             "\n\nProcess exited with code 1\n"};
    QString expected;
    for (const QString& piece : pieces) {
        post(NotificationName::codeOutput, piece);
        expected += piece;
    }
    EXPECT_EQ(view.output(), expected);
    QCoreApplication::processEvents(); // what arrived in one turn goes on screen together
    EXPECT_TRUE(view.textView()->toPlainText().startsWith("Running a.py...\n[ERROR] x"));

    // Only text is output.
    post(NotificationName::codeOutput);
    post(NotificationName::codeOutput, 42);
    post(NotificationName::codeOutput, QStringList{"no"});
    EXPECT_EQ(view.output(), expected);

    post(NotificationName::clearOutput);
    EXPECT_TRUE(view.output().isEmpty());
    EXPECT_TRUE(view.textView()->toPlainText().isEmpty()); // "No output" shows again

    // A clear drops what had not reached the screen yet.
    post(NotificationName::codeOutput, "dropped");
    post(NotificationName::clearOutput);
    post(NotificationName::codeOutput, "again");
    EXPECT_EQ(view.output(), "again");
    QCoreApplication::processEvents();
    EXPECT_EQ(view.textView()->toPlainText(), "again");
}

TEST(OutputView, scrollsToTheEndOnEveryAppendEvenWhenScrolledUp) {
    OutputView view;
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 200; ++i)
        view.append(QStringLiteral("line %1\n").arg(i));
    QScrollBar* bar = view.textView()->verticalScrollBar();
    ASSERT_EVENTUALLY(bar->maximum() > 0);
    ASSERT_EVENTUALLY_EQ(bar->value(), bar->maximum());

    // Scrolled up: new output still brings the end into view.
    bar->setValue(0);
    const int before = bar->maximum();
    view.append("one more\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > before; }));
    EXPECT_EQ(bar->value(), bar->maximum());

    // Clearing leaves the scroll position alone; a notification that is not text does not scroll.
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();
    post(NotificationName::codeOutput, 7);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), middle);
}

TEST(BottomPanel, tabsSwitchTheContentAndTheCloseButtonHidesThePanel) {
    TestState t;
    BottomPanel panel(t.state);
    const QStringList titles{"Terminal", "Output", "Problems"};
    const QStringList symbols{"terminal", "doc.text", "exclamationmark.triangle"};
    for (int i = 0; i < 3; ++i) {
        QToolButton* button = panel.tabButton(BottomPanel::allTabs()[i]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), titles[i]);
        EXPECT_EQ(button->property("symbolName").toString(), symbols[i]);
    }
    EXPECT_EQ(panel.closeButton()->property("symbolName").toString(), "xmark");
    EXPECT_TRUE(panel.tabButton(BottomPanelTab::terminal)->property("selected").toBool());

    panel.tabButton(BottomPanelTab::problems)->click();
    EXPECT_EQ(t.state.bottomPanelTab(), BottomPanelTab::problems);
    auto* problems = qobject_cast<ProblemsView*>(panel.content());
    ASSERT_NE(problems, nullptr);
    EXPECT_EQ(problems->messageLabel()->text(), "No problems detected");
    EXPECT_TRUE(panel.tabButton(BottomPanelTab::problems)->property("selected").toBool());
    EXPECT_FALSE(panel.tabButton(BottomPanelTab::terminal)->property("selected").toBool());

    // Clicking the selected tab changes nothing.
    panel.tabButton(BottomPanelTab::problems)->click();
    EXPECT_EQ(panel.content(), problems);

    panel.tabButton(BottomPanelTab::output)->click();
    auto* output = qobject_cast<OutputView*>(panel.content());
    ASSERT_NE(output, nullptr);
    post(NotificationName::codeOutput, "kept while shown");
    EXPECT_EQ(output->output(), "kept while shown");

    // Away and back: the new view shows what the runner kept (nothing: no run), not what
    // was posted meanwhile.
    QPointer<OutputView> old = output;
    panel.tabButton(BottomPanelTab::terminal)->click();
    post(NotificationName::codeOutput, "nobody hears this");
    panel.tabButton(BottomPanelTab::output)->click();
    output = qobject_cast<OutputView*>(panel.content());
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->output().isEmpty());
    flushDeletes();
    EXPECT_TRUE(old.isNull());

    t.state.setShowBottomPanel(true);
    panel.closeButton()->click();
    EXPECT_FALSE(t.state.showBottomPanel());
}

TEST(BottomPanel, outputViewPaintsWithTheCurrentTheme) {
    TestState t;
    t.state.setBottomPanelTab(BottomPanelTab::output);
    BottomPanel panel(t.state);
    auto* output = qobject_cast<OutputView*>(panel.content());
    ASSERT_NE(output, nullptr);
    ThemeManager::shared().setTheme(EditorTheme::githubLight());
    EXPECT_EQ(output->textView()->palette().color(QPalette::Base),
              EditorTheme::githubLight().backgroundColor.toQColor());
    EXPECT_EQ(output->textView()->palette().color(QPalette::Text),
              EditorTheme::githubLight().textColor.toQColor());
    ThemeManager::shared().setTheme(EditorTheme::monokai());
    EXPECT_EQ(output->textView()->palette().color(QPalette::Base),
              EditorTheme::monokai().backgroundColor.toQColor());
}

TEST(BottomPanel, aRunsMessageReachesTheOutputViewOpenedInTheSameTurn) {
    // The panel is closed and on the Terminal tab; the run opens it on Output and posts
    // its message before control returns to the event loop.
    TestState t;
    MainWindow window(t.state, {});
    t.untitled("select 1;")->setExplicitLanguage(Language::sql);
    ASSERT_EQ(window.workbench()->bottomPanel(), nullptr);

    t.state.runCurrentFile();

    auto* panel = qobject_cast<BottomPanel*>(window.workbench()->bottomPanel());
    ASSERT_NE(panel, nullptr);
    auto* output = qobject_cast<OutputView*>(panel->content());
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->output(), "Error: language 'SQL' is not runnable.");
}
