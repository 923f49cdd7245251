// Panels and overlays exist only while their flags hold, start afresh each time and go
// away safely, also when they clear their own flag.
#include "Features/LearningMode/LearningModeSidePanel.h"
#include "TestState.h"
#include "Views/EditorArea/EditorArea.h"
#include "Views/MainWindow.h"
#include "Views/OverlayLayer.h"
#include "Views/WorkbenchView.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::flushDeletes;
using kelvotest::TestState;
using Overlay = MainWindowLayout::Overlay;

namespace {

// Members are built in declaration order, so t exists before the window is built on its state, and
// w is taken from the finished window.
struct Fixture {
    TestState t;
    MainWindow window{t.state, {}};
    AppState& state = t.state;
    WorkbenchView& w = *window.workbench();
    Fixture() {
        window.resize(1200, 800);
        window.show();
    }
};

LessonInfo lesson(const QString& slug) {
    LessonInfo info;
    info.slug = slug;
    info.regionStart = 1;
    info.regionEnd = 2;
    return info;
}

} // namespace

TEST(PanelLifecycle, sidebarAndBottomPanelComeAndGoWithTheirFlags) {
    Fixture f;
    ASSERT_NE(f.w.sidebar(), nullptr); // shown at start
    EXPECT_EQ(f.w.bottomPanel(), nullptr);
    // A QPointer turns null once the widget is deleted, which tells a destroyed panel from one
    // that is merely hidden.
    QPointer<QWidget> firstSidebar = f.w.sidebar();

    f.state.setShowSidebar(false);
    EXPECT_EQ(f.w.sidebar(), nullptr);
    EXPECT_EQ(f.w.sidebarDivider(), nullptr);
    // Deletion is checked only after flushDeletes, since the accessors already return null before
    // the widget itself has gone.
    flushDeletes();
    EXPECT_TRUE(firstSidebar.isNull());

    f.state.setShowSidebar(true);
    ASSERT_NE(f.w.sidebar(), nullptr);
    EXPECT_TRUE(f.w.sidebar()->isVisible());

    f.state.setShowBottomPanel(true);
    ASSERT_NE(f.w.bottomPanel(), nullptr);
    ASSERT_NE(f.w.bottomDivider(), nullptr);
    QPointer<QWidget> firstPanel = f.w.bottomPanel();
    // Turning the panel off and on again at once must still give a new widget rather than reuse
    // the first.
    f.state.setShowBottomPanel(false);
    f.state.setShowBottomPanel(true);
    flushDeletes();
    EXPECT_TRUE(firstPanel.isNull());
    EXPECT_NE(f.w.bottomPanel(), nullptr);
}

TEST(PanelLifecycle, lessonPanelFollowsTheCurrentDocumentsLesson) {
    Fixture f;
    f.state.openSnippet("print(1)", Language::python, lesson("intro"));
    f.state.createNewTab();
    f.state.openSnippet("print(2)", Language::python, lesson("loops"));

    ASSERT_NE(f.w.lessonPanel(), nullptr);
    EXPECT_NE(f.w.lessonDivider(), nullptr);
    EXPECT_EQ(f.w.lessonPanel()->width(), MainWindowLayout::lessonPanelWidth);
    QPointer<QWidget> loops = f.w.lessonPanel();

    f.state.setCurrentDocumentIndex(1); // no lesson
    EXPECT_EQ(f.w.lessonPanel(), nullptr);
    EXPECT_EQ(f.w.lessonDivider(), nullptr);
    // QRect::right is the last pixel column, so right() + 1 equal to the width means the editor
    // area reaches the workbench's right edge once the lesson panel is gone.
    EXPECT_EQ(f.w.editorArea()->geometry().right() + 1, f.w.width());

    f.state.setCurrentDocumentIndex(0); // another lesson: a panel of its own
    ASSERT_NE(f.w.lessonPanel(), nullptr);
    flushDeletes();
    // The loops panel is deleted on the switch, so a different lesson gets a panel of its own, not
    // the old one refilled.
    EXPECT_TRUE(loops.isNull());

    f.state.closeAllTabs();
    // With no documents left there is no current lesson, so the panel goes.
    EXPECT_EQ(f.w.lessonPanel(), nullptr);
}

TEST(PanelLifecycle, aShortLessonPanelScrollsInsteadOfOverlappingItsSections) {
    Fixture f;
    LessonInfo info = lesson("intro");
    // Two required variables make the panel's content taller; with the bottom panel shown and a
    // window 420 high, the content no longer fits.
    info.requiredEnv = {"OPENAI_API_KEY", "ANTHROPIC_API_KEY"};
    f.state.openSnippet("print(1)", Language::python, info);
    f.state.setShowBottomPanel(true);
    f.window.resize(1200, 420);
    // Lets the resize and the layout take effect before the sizes are read.
    QCoreApplication::processEvents();

    ASSERT_NE(f.w.lessonPanel(), nullptr);
    // The side panel may be the lesson panel itself or sit inside it; both are accepted.
    auto* panel = f.w.lessonPanel()->findChild<LearningModeSidePanel*>();
    if (!panel)
        panel = qobject_cast<LearningModeSidePanel*>(f.w.lessonPanel());
    ASSERT_NE(panel, nullptr);
    // The outer panel is shorter than the content's minimum hint while the content keeps at least
    // that height, so it scrolls rather than squeezing its sections together.
    EXPECT_LT(f.w.lessonPanel()->height(), panel->minimumSizeHint().height());
    EXPECT_GE(panel->height(), panel->minimumSizeHint().height());
}

TEST(PanelLifecycle, overlaysStackInOrderAndTheTopmostClosesFirst) {
    Fixture f;
    // Opened in the reverse order, they still stack quick open lowest.
    f.state.setShowGoToLine(true);
    f.state.setShowSearch(true);
    f.state.setShowQuickOpen(true);
    OverlayLayer* quick = f.w.overlay(Overlay::quickOpen);
    OverlayLayer* find = f.w.overlay(Overlay::search);
    OverlayLayer* line = f.w.overlay(Overlay::goToLine);
    ASSERT_TRUE(quick && find && line);
    EXPECT_DOUBLE_EQ(quick->opacity(), 0.35);
    EXPECT_DOUBLE_EQ(line->opacity(), 0.25);
    // For widgets, children() follows stacking order, later above earlier, so these indices check
    // that quick open is at the bottom and go to line on top.
    const QObjectList order = f.w.children();
    EXPECT_LT(order.indexOf(quick), order.indexOf(find));
    EXPECT_LT(order.indexOf(find), order.indexOf(line));

    // A point near the bottom-left lies outside the centred panels, on the dimming layer of
    // whichever overlay is on top.
    const QPoint corner(5, f.w.height() - 5);
    EXPECT_EQ(f.w.childAt(corner), line);

    // A click on the panel leaves the overlay open.
    QTest::mouseClick(line, Qt::LeftButton, {}, line->panel()->geometry().center());
    EXPECT_TRUE(f.state.showGoToLine());

    // A click on the dimming layer closes only the topmost overlay.
    QTest::mouseClick(line, Qt::LeftButton, {}, corner);
    EXPECT_FALSE(f.state.showGoToLine());
    EXPECT_TRUE(f.state.showSearch());
    EXPECT_TRUE(f.state.showQuickOpen());
    EXPECT_EQ(f.w.overlay(Overlay::goToLine), nullptr);
    // Once go to line is removed, the same point reaches the search overlay beneath it.
    EXPECT_EQ(f.w.childAt(corner), find);

    QTest::mouseClick(find, Qt::LeftButton, {}, corner);
    EXPECT_FALSE(f.state.showSearch());
    EXPECT_TRUE(f.state.showQuickOpen());
    QTest::mouseClick(quick, Qt::LeftButton, {}, corner);
    EXPECT_FALSE(f.state.showQuickOpen());
    flushDeletes();
    EXPECT_TRUE(f.w.findChildren<OverlayLayer*>().isEmpty());
}

TEST(PanelLifecycle, anOverlayPanelIsNewEachTimeItOpens) {
    Fixture f;
    f.state.setShowQuickOpen(true);
    QPointer<QWidget> first = f.w.overlay(Overlay::quickOpen)->panel();
    f.state.setShowQuickOpen(false);
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    f.state.setShowQuickOpen(true);
    ASSERT_NE(f.w.overlay(Overlay::quickOpen), nullptr);
    EXPECT_NE(f.w.overlay(Overlay::quickOpen)->panel(), nullptr);
    EXPECT_TRUE(f.w.overlay(Overlay::quickOpen)->panel()->isVisible());
    // The panel sits in the centre of the window.
    EXPECT_EQ(f.w.overlay(Overlay::quickOpen)->panel()->geometry().center(), f.w.rect().center());
}

// A sheet is window-modal to the main window, and cloneSheet returns null whenever the flag is
// off.
TEST(PanelLifecycle, cloneSheetIsPresentedWhileItsFlagHolds) {
    Fixture f;
    EXPECT_EQ(f.window.cloneSheet(), nullptr);
    f.state.setShowCloneDialog(true);
    QPointer<QDialog> sheet = f.window.cloneSheet();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // The dialog clears the flag itself (its Cancel): the sheet goes.
    auto* cancel = sheet->findChild<QPushButton*>("cloneCancel");
    ASSERT_NE(cancel, nullptr);
    // Cancel clears the flag inside the dialog; the window drops the sheet at once and deletes it
    // only when deferred deletes run.
    cancel->click();
    EXPECT_FALSE(f.state.showCloneDialog());
    EXPECT_EQ(f.window.cloneSheet(), nullptr);
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());

    // Dismissing the sheet (Escape) clears the flag.
    f.state.setShowCloneDialog(true);
    ASSERT_NE(f.window.cloneSheet(), nullptr);
    f.window.cloneSheet()->reject();
    EXPECT_FALSE(f.state.showCloneDialog());
    // Only the accessor is checked here; no deletes are flushed after reject.
    EXPECT_EQ(f.window.cloneSheet(), nullptr);
}
