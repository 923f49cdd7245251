// The three panels' shapes: clipped to rounded corners of radius 12 (the dimmed window shows
// in the corner), quick open with a shadow of radius 20, find and go to line of radius 10.
#include "OverlayFixture.h"
#include "Views/Overlays/GoToLineView.h"
#include "Views/Overlays/QuickOpenView.h"
#include "Views/Overlays/SearchOverlay.h"
#include "Views/Shadow.h"

using kelvotest::Overlay;
using kelvotest::OverlayFixture;

TEST(OverlayLooks, roundedCornersAndShadows) {
    struct Case {
        Overlay kind;
        std::function<void(AppState&)> open;
        qreal shadow;
    };
    const Case cases[] = {
        {Overlay::quickOpen, [](AppState& s) { s.setShowQuickOpen(true); }, 20},
        {Overlay::search, [](AppState& s) { s.setShowSearch(true); }, 10},
        {Overlay::goToLine, [](AppState& s) { s.setShowGoToLine(true); }, 10},
    };
    for (const Case& c : cases) {
        OverlayFixture f;
        f.open("a.txt", "text\n");
        c.open(f.state);
        QCoreApplication::processEvents();
        QWidget* panel = f.panel<QWidget>(c.kind);
        ASSERT_NE(panel, nullptr);
        SCOPED_TRACE(panel->objectName().toStdString());
        auto* effect = qobject_cast<RoundedShadowEffect*>(panel->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->cornerRadius(), 12);
        EXPECT_EQ(effect->shadowRadius(), c.shadow);
        EXPECT_EQ(effect->shadowColour().alpha(), 84);

        const QImage shot = f.window.grab().toImage();
        const QPoint topLeft = panel->mapTo(&f.window, QPoint(0, 0));
        const QColor inside = shot.pixelColor(topLeft + QPoint(panel->width() / 2, panel->height() - 2));
        const QColor corner = shot.pixelColor(topLeft + QPoint(1, panel->height() - 2));
        EXPECT_NE(corner, inside) << "the corner is not cut";
        // Beyond the edge, the shadow darkens the dimmed window a little, fading out.
        const QColor near = shot.pixelColor(topLeft + QPoint(panel->width() / 2, panel->height() + 2));
        const QColor far = shot.pixelColor(topLeft + QPoint(panel->width() / 2, panel->height() + 40));
        EXPECT_LT(near.lightness(), far.lightness());
    }
}

TEST(OverlayLooks, aShadowIsABlurOfItsShapeThatFadesWithDistance) {
    const QImage sharp = Shadow::roundedRect(QSizeF(100, 60), 12, 0, Qt::black, 1.0);
    const QImage soft = Shadow::roundedRect(QSizeF(100, 60), 12, 10, Qt::black, 1.0);
    EXPECT_EQ(sharp.size(), QSize(100, 60));
    const int pad = Shadow::margin(10);
    EXPECT_EQ(soft.size(), QSize(100 + 2 * pad, 60 + 2 * pad));
    // Full in the middle, half at the edge, nearly nothing a radius away, and symmetric.
    EXPECT_GT(qAlpha(soft.pixel(pad + 50, pad + 30)), 250);
    EXPECT_NEAR(qAlpha(soft.pixel(pad + 50, pad)), 128, 20);
    EXPECT_LT(qAlpha(soft.pixel(pad + 50, pad - 14)), 10);
    EXPECT_EQ(qAlpha(soft.pixel(pad - 5, pad + 30)), qAlpha(soft.pixel(pad + 104, pad + 30)));
}
