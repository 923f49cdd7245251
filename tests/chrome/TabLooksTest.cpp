// The tab bar's motion and shadow: selection eases in and out over 0.15 s, hover over 0.1 s;
// the selected tab's shadow is soft (radius 2) and lies outside the tab too.
#include "Core/Editor/ThemeManager.h"
#include "Eventually.h"
#include "Style/SystemColors.h"
#include "Views/TabBar/TabBarView.h"
#include "Views/TabBar/TabItemView.h"
#include "Views/Toolbar/ToolbarView.h"
#include "views/TestState.h"

#include <QAbstractButton>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using kelvotest::TestState;

TEST(TabLooks, selectionAndHoverEaseInAndOut) {
    const QEasingCurve curve = TabItemView::easeInOut();
    EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0);
    EXPECT_DOUBLE_EQ(curve.valueForProgress(1), 1);
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.5, 0.01);
    EXPECT_LT(curve.valueForProgress(0.1), 0.05); // slow start
    EXPECT_GT(curve.valueForProgress(0.9), 0.95); // slow end
    EXPECT_EQ(TabItemView::selectionAnimationMs, 150);
    EXPECT_EQ(TabItemView::hoverAnimationMs, 100);

    TestState t;
    TabBarView bar(t.state);
    bar.resize(900, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Two tabs are created and the one created last becomes selected, so its progress settles at 1
    // while the first tab's settles at 0.
    t.state.createNewTab();
    t.state.createNewTab();
    // The event loop runs once so the bar can build its tab views before tabs() is read; value()
    // gives a null pointer, not a crash, for an index that is not there.
    QCoreApplication::processEvents();
    TabItemView* first = bar.tabs().value(0);
    TabItemView* second = bar.tabs().value(1);
    ASSERT_EVENTUALLY_EQ(second->selectionProgress(), 1.0);
    ASSERT_EVENTUALLY_EQ(first->selectionProgress(), 0.0);

    // These checks run before the event loop turns: isSelected already reports the new state while
    // selectionProgress is still between 0 and 1, so the flag and the animated value are held
    // apart.
    t.state.setCurrentDocumentIndex(0);
    EXPECT_TRUE(first->isSelected());
    EXPECT_LT(first->selectionProgress(), 1); // on its way
    EXPECT_GT(second->selectionProgress(), 0);
    ASSERT_EVENTUALLY_EQ(first->selectionProgress(), 1.0);
    ASSERT_EVENTUALLY_EQ(second->selectionProgress(), 0.0);

    // Hover is started by moving onto the second tab and ended by moving to a point 5 px inside
    // the bar's top-right corner, which the test takes to lie off that tab.
    QTest::mouseMove(second, second->rect().center());
    ASSERT_EVENTUALLY(second->isHovered());
    ASSERT_EVENTUALLY_EQ(second->hoverProgress(), 1.0);
    QTest::mouseMove(&bar, QPoint(bar.width() - 5, 5));
    ASSERT_EVENTUALLY_EQ(second->hoverProgress(), 0.0);
}

TEST(TabLooks, theSelectedTabsShadowIsSoftAndReachesBeyondTheTab) {
    TestState t;
    TabBarView bar(t.state);
    bar.resize(900, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    t.state.createNewTab();
    QCoreApplication::processEvents();
    TabItemView* tab = bar.tabs().value(0);
    ASSERT_NE(tab, nullptr);
    ASSERT_EVENTUALLY_EQ(tab->selectionProgress(), 1.0);
    // grab() renders the bar into an image, and mapTo turns the tab's top-left into bar
    // coordinates so that pixels below the tab can be sampled from it.
    const QImage shot = bar.grab().toImage();
    const QPoint origin = tab->mapTo(&bar, QPoint(0, 0));
    const int midX = origin.x() + tab->width() / 2;
    const int bottom = origin.y() + tab->height();
    // Below the tab the shadow fades out over a few pixels rather than stopping at once.
    const QColor justBelow = shot.pixelColor(midX, bottom);
    const QColor further = shot.pixelColor(midX, bottom + 2);
    // std::min keeps the far sample inside the image: with an image 40 rows high and bottom at 38,
    // bottom + 3 = 41 is clamped to 38.
    const QColor away = shot.pixelColor(midX, std::min(bottom + 3, shot.height() - 2));
    const bool dark = SystemColors::isDarkAppearance(bar.palette());
    // shade scores a pixel by its lightness on a dark appearance and by 255 minus its lightness
    // otherwise, so the same comparisons hold on both backgrounds.
    const auto shade = [dark](const QColor& c) { return dark ? c.lightness() : 255 - c.lightness(); };
    // Just below the tab must score strictly higher than the farthest sample and no lower than two
    // rows down, so the shade falls off gradually.
    EXPECT_GT(shade(justBelow), shade(away));
    EXPECT_GE(shade(justBelow), shade(further));
}

TEST(ToolbarLooks, theFormatMenuLabelSitsOnARoundedFaintSquare) {
    TestState t;
    ToolbarView toolbar(t.state, {});
    toolbar.resize(1200, 44);
    toolbar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
    auto* menu = toolbar.findChild<QAbstractButton*>(QStringLiteral("formatMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->size(), QSize(28, 28));
    const QImage shot = toolbar.grab().toImage();
    const QPoint origin = menu->mapTo(&toolbar, QPoint(0, 0));
    // Beside the button, at the same height (the toolbar's background is a vertical gradient).
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QColor behindTop = shot.pixelColor(origin + QPoint(-1, 0));
    const QColor behindEdge = shot.pixelColor(origin + QPoint(-1, 1));
    // The corner pixel must match the background beside it, showing that the rounding leaves it
    // unpainted, while a pixel 14 px in on the second row must differ from the background on that
    // same row.
    const QColor corner = shot.pixelColor(origin);
    const QColor edge = shot.pixelColor(origin + QPoint(14, 1));
    EXPECT_LE(distance(corner, behindTop), 3) << "the corner is rounded off";
    EXPECT_GT(distance(edge, behindEdge), 3) << "the square has its own background";
}
