// The main window's geometry: the pure layout and the real window that follows it.
#include "TestState.h"
#include "Views/EditorArea/EditorArea.h"
#include "Views/MainWindow.h"
#include "Views/MainWindowLayout.h"
#include "Views/WorkbenchView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace L = MainWindowLayout;

// Each case computes the pure layout for a window size and a choice of present panels. It checks
// that the pieces touch edge to edge from the toolbar down to the status bar, with no gaps and no
// overlap.
TEST(MainWindowLayout, piecesTileTheWindow) {
    struct Case {
        const char* name;
        QSize size;
        L::Presence presence;
    };
    // Two minimum-size windows, the bare one and the full one, a large window, and a sidebar with
    // nothing else.
    const Case cases[] = {
        {"bare_minimumWindow", {900, 600}, {false, false, false}},
        {"everything_minimumWindow", {900, 600}, {true, true, true}},
        {"everything_largeWindow", {2560, 1600}, {true, true, true}},
        {"sidebarOnly", {1200, 800}, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const L::Geometry g = L::compute(c.size, c.presence);
        // The toolbar spans the full width at the top.
        EXPECT_EQ(g.toolbar, QRect(0, 0, c.size.width(), L::toolbarHeight));
        EXPECT_EQ(g.statusBar,
                  QRect(0, c.size.height() - L::statusBarHeight, c.size.width(), L::statusBarHeight));
        // The tab bar sits on top of the editor column, and the column reaches the right edge.
        EXPECT_EQ(g.tabBar.top(), L::toolbarHeight);
        // QRect::right() is left + width - 1, so a 900-wide window's last column is 899.
        EXPECT_EQ(g.tabBar.right(), c.size.width() - 1);
        EXPECT_EQ(g.editorArea.top(), g.tabBar.bottom() + 1);
        EXPECT_EQ(g.editorArea.left(), g.tabBar.left());
        // Nothing overlaps: the column's pieces follow each other down to the status bar.
        const int columnBottom = c.presence.bottomPanel ? g.bottomPanel.bottom() : g.editorArea.bottom();
        EXPECT_EQ(columnBottom + 1, g.statusBar.top());
        if (c.presence.sidebar) {
            EXPECT_EQ(g.sidebar.left(), 0);
            EXPECT_EQ(g.sidebarDivider.left(), g.sidebar.right() + 1);
            EXPECT_EQ(g.tabBar.left(), g.sidebarDivider.right() + 1);
            // Even at the 900 minimum the sidebar gets its full ideal width.
            EXPECT_EQ(g.sidebar.width(), L::sidebarIdealWidth);
        } else {
            // An absent sidebar gives a null rectangle, so the tab bar starts at column 0.
            EXPECT_TRUE(g.sidebar.isNull());
            EXPECT_EQ(g.tabBar.left(), 0);
        }
        if (c.presence.bottomPanel) {
            EXPECT_EQ(g.bottomPanel.height(), L::bottomPanelIdealHeight);
            EXPECT_EQ(g.bottomDivider.bottom() + 1, g.bottomPanel.top());
            EXPECT_EQ(g.editorArea.bottom() + 1, g.bottomDivider.top());
        }
        if (c.presence.lessonPanel) {
            EXPECT_EQ(g.lessonPanel.width(), L::lessonPanelWidth);
            EXPECT_EQ(g.lessonPanel.right(), c.size.width() - 1);
            EXPECT_EQ(g.lessonDivider.right() + 1, g.lessonPanel.left());
            EXPECT_EQ(g.editorArea.right() + 1, g.lessonDivider.left());
            // The lesson panel sits beside the editor area only and shares its height.
            EXPECT_EQ(g.lessonPanel.height(), g.editorArea.height());
        } else {
            EXPECT_EQ(g.editorArea.right(), c.size.width() - 1);
        }
    }
}

// Sizes are clamped into their ranges whatever room is offered, 0 and 5000 included.
TEST(MainWindowLayout, sidePiecesStayWithinTheirBounds) {
    // However little room is left, the sidebar keeps 220..420 and the bottom panel 200..500;
    // with room enough they take their ideal 260 and 280.
    for (int rowWidth : {0, 300, 500, 900, 5000}) {
        const int w = L::sidebarWidth(rowWidth);
        EXPECT_GE(w, L::sidebarMinWidth) << rowWidth;
        EXPECT_LE(w, L::sidebarMaxWidth) << rowWidth;
    }
    for (int height : {0, 300, 530, 900, 5000}) {
        const int h = L::bottomPanelHeight(height);
        EXPECT_GE(h, L::bottomPanelMinHeight) << height;
        EXPECT_LE(h, L::bottomPanelMaxHeight) << height;
    }
    // With a 900 row the sidebar gets its ideal 260.
    EXPECT_EQ(L::sidebarWidth(900), 260);
    // A 600-high window minus the toolbar and status bar leaves room for the ideal 280.
    EXPECT_EQ(L::bottomPanelHeight(600 - L::toolbarHeight - L::statusBarHeight), 280);
    // A 400-high column gets only the 200 minimum.
    EXPECT_EQ(L::bottomPanelHeight(400), 200);
}

// Quick Open and Go to Line centre on the window; Search does not.
TEST(MainWindowLayout, overlayPanelsSitCentredExceptFind) {
    EXPECT_EQ(L::panelRect(L::Overlay::quickOpen, {1000, 700}, {600, 100}).center(),
              QRect(0, 0, 1000, 700).center());
    EXPECT_EQ(L::panelRect(L::Overlay::goToLine, {1000, 700}, {200, 90}).center(),
              QRect(0, 0, 1000, 700).center());
    // For a 1000×700 window, Search sits at a fixed point near the top left, not at the centre
    // (500, 350).
    EXPECT_EQ(L::panelRect(L::Overlay::search, {1000, 700}, {400, 100}).center(), QPoint(220, 100));
    // Quick Open dims the window more than the other two overlays.
    EXPECT_DOUBLE_EQ(L::dimmingOpacity(L::Overlay::quickOpen), 0.35);
    EXPECT_DOUBLE_EQ(L::dimmingOpacity(L::Overlay::search), 0.25);
    EXPECT_DOUBLE_EQ(L::dimmingOpacity(L::Overlay::goToLine), 0.25);
}

// The real window is laid out again at each size. Its pieces must match what the pure layout gives
// for the workbench's actual size.
TEST(MainWindowLayout, realWindowFollowsTheLayoutAndKeepsItsMinimum) {
    kelvotest::TestState t;
    // The bottom panel is turned on before the window is built, so it exists from the start.
    t.state.setShowBottomPanel(true);
    MainWindow window(t.state, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    WorkbenchView* w = window.workbench();

    // 400×300 is below the minimum, so the workbench must stay at least 900×600 anyway.
    for (QSize size : {QSize(1400, 1000), QSize(2400, 1800), QSize(400, 300)}) {
        window.resize(size);
        // Events are processed so the resize and the layout that follows it take effect before
        // anything is measured.
        QCoreApplication::processEvents();
        SCOPED_TRACE(size.width());
        EXPECT_GE(w->width(), 900);
        EXPECT_GE(w->height(), 600);
        // The expected geometry comes from the workbench's real size, which can be larger than the
        // requested one.
        const L::Geometry g = L::compute(w->size(), L::presence(t.state));
        EXPECT_EQ(w->sidebar()->geometry(), g.sidebar);
        EXPECT_EQ(w->bottomPanel()->geometry(), g.bottomPanel);
        EXPECT_EQ(w->tabBar()->geometry(), g.tabBar);
        EXPECT_EQ(w->editorArea()->geometry(), g.editorArea);
        EXPECT_EQ(w->statusBar()->geometry(), g.statusBar);
        // Every size tried leaves room for the ideal widths, so they stay 260 and 280 throughout.
        EXPECT_EQ(w->sidebar()->width(), 260);
        EXPECT_EQ(w->bottomPanel()->height(), 280);
    }

    // Hiding the sidebar lets the editor column start at the window's leading edge.
    t.state.setShowSidebar(false);
    // The editor column moves at once, with no events processed after the sidebar is hidden.
    EXPECT_EQ(w->tabBar()->x(), 0);
    EXPECT_EQ(w->editorArea()->x(), 0);
}
