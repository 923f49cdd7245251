// Every window opens wholly on the screen's available area: the settings window opened over a
// main window near the screen's corner, a window larger than the screen, and the rule itself.
#include "Views/WindowPlacement.h"
#include "Core/Editor/ThemeManager.h"
#include "TestState.h"
#include "Views/Settings/SettingsWindow.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::TestState;

namespace {

struct FitCase {
    const char* name;
    QRect frame;
    QSize minimum;
    QRect expected;
};

// The available area of these cases: 1000 x 700 below a 30-pixel panel.
const QRect area(0, 30, 1000, 700);

struct Installed {
    Installed() { WindowPlacement::install(); }
    ~Installed() { WindowPlacement::uninstall(); }
};

QRect available(const QWidget& window) {
    return window.screen()->availableGeometry();
}

} // namespace

TEST(WindowPlacement, fitsAFrameIntoTheAvailableArea) {
    const FitCase cases[] = {
        {"inside_unchanged", {100, 100, 600, 450}, {}, {100, 100, 600, 450}},
        {"belowTheBottom_movedUp", {100, 400, 600, 450}, {}, {100, 280, 600, 450}},
        {"pastTheRight_movedLeft", {700, 100, 600, 450}, {}, {400, 100, 600, 450}},
        {"underThePanel_movedDown", {100, 0, 600, 450}, {}, {100, 30, 600, 450}},
        {"leftOfTheScreen_movedRight", {-50, 100, 600, 450}, {}, {0, 100, 600, 450}},
        {"tallerThanTheArea_shrunkToIt", {100, 100, 600, 900}, {}, {100, 30, 600, 700}},
        {"largerThanTheArea_fillsIt", {-20, -20, 1400, 900}, {}, {0, 30, 1000, 700}},
        {"cannotBeThatSmall_keepsItsCornerIn", {200, 200, 600, 900}, {600, 800}, {200, 30, 600, 800}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::fitted(c.frame, area, c.minimum), c.expected);
    }
}

// The settings window belongs to a main window near the screen's bottom right corner: over it,
// it would open partly below and right of the screen's edges.
TEST(WindowPlacement, settingsWindowOpensWhollyOnScreen) {
    TestState t;
    Installed placement;
    QWidget main;
    main.resize(500, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QRect screen = available(main);
    main.move(screen.right() - 300, screen.bottom() - 200);
    SettingsWindow settings(t.defaults, ThemeManager::shared(), &main);
    settings.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    EXPECT_TRUE(screen.contains(settings.frameGeometry()))
        << settings.frameGeometry().x() << "," << settings.frameGeometry().y() << " "
        << settings.frameGeometry().width() << "x" << settings.frameGeometry().height();
    // Closed and opened again after its owner moved further out: on screen again.
    settings.close();
    main.move(screen.right() - 50, screen.bottom() - 50);
    settings.move(screen.right() - 100, screen.bottom() - 100);
    settings.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    EXPECT_TRUE(screen.contains(settings.frameGeometry()));
}

// A window larger than the screen opens no larger than its available area; one that fits keeps
// its place and size.
TEST(WindowPlacement, windowsAreNoLargerThanTheScreen) {
    Installed placement;
    QWidget probe;
    probe.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
    const QRect screen = available(probe);

    QWidget large;
    large.resize(screen.width() + 600, screen.height() + 300);
    large.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
    EXPECT_TRUE(screen.contains(large.frameGeometry()));
    EXPECT_LE(large.width(), screen.width());

    QWidget small;
    small.setGeometry(screen.left() + 10, screen.top() + 20, 200, 100);
    small.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
    EXPECT_EQ(small.geometry(), QRect(screen.left() + 10, screen.top() + 20, 200, 100));
}
