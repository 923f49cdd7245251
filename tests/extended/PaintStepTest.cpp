#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/LineBreakBridge.h"

#include <QImage>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

// The paint step other parts use for extra carets and highlighted ranges draws where the
// positions are, in the given colours, and nothing when the lists are empty.
TEST(PaintStep, ExtraCaretsAndRangesAreDrawnAtTheirPositions) {
    EditorTextView view;
    view.resize(300, 200);
    LineBreakBridge::load(*view.document(), u"abc\r\ndefgh");
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(1);
    view.setTextCursor(cursor);
    const QRectF at1 = view.caretRect();
    cursor.setPosition(6); // "e" on the second line
    view.setTextCursor(cursor);
    const QRectF at6 = view.caretRect();
    view.clearFocus();

    auto pixel = [&view](QPointF point) {
        return view.viewport()->grab().toImage().pixelColor(point.toPoint());
    };
    const QPointF caretPoint(at1.left() + 0.5, at1.center().y());
    const QColor plain = pixel(caretPoint);
    view.setExtraCarets({1}, Qt::blue);
    EXPECT_EQ(pixel(caretPoint), QColor(Qt::blue));
    view.setExtraCarets({}, Qt::blue);
    EXPECT_EQ(pixel(caretPoint), plain);

    // A range over "efg" on the line after a CR LF (one position).
    const QPointF rangeTop(at6.left() + 2, at6.top()); // above the glyphs
    view.setPaintedRanges({{6, 3}}, Qt::red);
    EXPECT_EQ(pixel(rangeTop), QColor(Qt::red));
    view.setPaintedRanges({{6, 3, QColor(Qt::green)}}, Qt::red); // a range's own colour wins
    EXPECT_EQ(pixel(rangeTop), QColor(Qt::green));
    view.setPaintedRanges({}, Qt::red);
    EXPECT_NE(pixel(rangeTop), QColor(Qt::red));
}

} // namespace
