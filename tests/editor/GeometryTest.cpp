/*
 * Checks the editor's layout arithmetic: where the gutter draws numbers, fold arrows and lesson
 * bands, how the minimap fits bars into its height, maps a pointer to a line and styles each line,
 * how the window splits into gutter, text and minimap, and where scrolling to a line lands. Each
 * test passes plain sizes, rows and counts and compares the returned points, rectangles or numbers
 * exactly, including NaN, infinite, zero and negative input.
 */
#include "Core/Editor/EditorGeometry.h"
#include "Core/Editor/GutterGeometry.h"
#include "Core/Editor/MinimapGeometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using GutterGeometry::Row;

TEST(GutterGeometry, numbersAreRightAlignedEightPointsFromTheEdgeAndCentred) {
    // "7" in a 55-wide gutter with a 7-wide glyph ends at x = 47.
    const QPointF origin = GutterGeometry::numberOrigin(55, Row{7, 100, 17}, QSizeF(7, 13));
    // The glyph's right edge is its origin plus its width: 55 − 8 = 47.
    EXPECT_DOUBLE_EQ(origin.x() + 7, 47);
    // Centred in the 17-high row at top 100: (17 − 13) / 2 = 2 below it.
    EXPECT_DOUBLE_EQ(origin.y(), 102);
}

TEST(GutterGeometry, foldArrowsPointDownWhileOpenAndRightWhileFolded) {
    const Row row{1, 10, 20};
    // A 12-square box at x = 3, centred in the row at top 10 and 20 high: 10 + (20 − 12) / 2 = 14.
    EXPECT_EQ(GutterGeometry::foldIndicatorBox(row), QRectF(3, 14, 12, 12));
    EXPECT_EQ(GutterGeometry::foldTriangle(row, false), QPolygonF({{4, 17}, {14, 17}, {9, 25}}));
    EXPECT_EQ(GutterGeometry::foldTriangle(row, true), QPolygonF({{6, 15}, {14, 20}, {6, 25}}));
    // The hit area runs from the gutter's left edge to x = 22 over the whole row, so x = 22 is
    // already outside it.
    EXPECT_EQ(GutterGeometry::foldHitRect(row), QRectF(0, 10, 22, 20));
    EXPECT_EQ(GutterGeometry::lessonBandRect(55, row), QRectF(0, 10, 55, 20));
}

TEST(GutterGeometry, hitAreaAndRows) {
    EXPECT_TRUE(GutterGeometry::isInFoldHitArea(10));
    EXPECT_FALSE(GutterGeometry::isInFoldHitArea(22));
    EXPECT_FALSE(GutterGeometry::isInFoldHitArea(30));
    // Rows are {line, top, height}; row 2 has no height, so row 3 starts where row 1 ends.
    const QList<Row> rows = {{1, 0, 17}, {2, 17, 0}, {3, 17, 34}};
    EXPECT_EQ(GutterGeometry::rowAt(rows, 0)->line, 1);
    EXPECT_EQ(GutterGeometry::rowAt(rows, 16.9)->line, 1);
    EXPECT_EQ(GutterGeometry::rowAt(rows, 17)->line, 3); // the empty row holds nothing
    // 51 is row 3's bottom edge (17 + 34), which belongs to no row.
    EXPECT_FALSE(GutterGeometry::rowAt(rows, 51).has_value());
}

TEST(GutterGeometry, lessonRangeNeedsAnEndNotBeforeItsStart) {
    // A range needs an end; an end equal to the start is a one-line range, one before it or no
    // lesson gives none.
    LessonInfo lesson{"slug", {}, 3, 7, {}, {}};
    EXPECT_EQ(GutterGeometry::lessonRange(lesson), (GutterGeometry::LineRange{3, 7}));
    lesson.regionEnd = 3;
    EXPECT_TRUE(GutterGeometry::lessonRange(lesson)->contains(3));
    lesson.regionEnd = 2;
    EXPECT_FALSE(GutterGeometry::lessonRange(lesson).has_value());
    EXPECT_FALSE(GutterGeometry::lessonRange(std::nullopt).has_value());
}

// Minimap height and line count in, expected scale and bar height out.
struct ScaleCase {
    double height;
    qsizetype lines;
    double scale;
    double barHeight;
};

class MinimapScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(MinimapScale, fitsTheLinesIntoTheHeight) {
    const ScaleCase c = GetParam();
    EXPECT_NEAR(MinimapGeometry::scale(c.height, c.lines), c.scale, 1e-12);
    EXPECT_NEAR(MinimapGeometry::barHeight(c.scale), c.barHeight, 1e-12);
}

// Bars are 3 points per line between 5-point margins: 400 − 10 = 390 of room, so 100 lines (300)
// keep scale 1 and 1000 lines give 390 / 3000. A bar is never under 1 high.
INSTANTIATE_TEST_SUITE_P(Cases, MinimapScale,
                         testing::Values(ScaleCase{400, 100, 1, 2.4},   // 3 points apart, from y = 5
                                         ScaleCase{400, 1000, 0.13, 1}, // 390 / 3000
                                         ScaleCase{10, 5, 0, 1},        // no room: no bars
                                         ScaleCase{4, 5, 0, 1},         // negative room
                                         ScaleCase{400, 0, 1, 2.4}));   // an empty text is one line

TEST(MinimapGeometry, barsAndVisibleBox) {
    // A bar's top is 3 × line × scale + 5.
    EXPECT_DOUBLE_EQ(MinimapGeometry::barTop(0, 1), 5);
    EXPECT_DOUBLE_EQ(MinimapGeometry::barTop(10, 0.13), 0.39 * 10 + 5);
    // A long line is capped at 76 of the 80 width; an empty one gets none.
    EXPECT_DOUBLE_EQ(MinimapGeometry::barWidth(100, 80), 76);
    EXPECT_DOUBLE_EQ(MinimapGeometry::barWidth(10, 80), 12);
    EXPECT_LE(MinimapGeometry::barWidth(0, 80), 0);
    EXPECT_EQ(MinimapGeometry::barCount(400, 100, 1), 100);
    // Bars stop once their top would pass the height: i ≤ 131.67, so bars 0 to 131.
    EXPECT_EQ(MinimapGeometry::barCount(400, 1000, 1), 132); // y = 3i + 5 <= 400
    EXPECT_EQ(MinimapGeometry::barCount(400, 1000, 0), 0);
    // Visible rectangle top 170, height 340: lines 10 to 30, box at 35 and 60 high.
    const auto visible = MinimapGeometry::visibleLines(170, 340);
    EXPECT_EQ(visible, (MinimapGeometry::VisibleLines{10, 30}));
    EXPECT_EQ(MinimapGeometry::visibleBox(visible.first, visible.last, 1, 80), QRectF(0, 35, 80, 60));
    EXPECT_EQ(MinimapGeometry::visibleBox(3, 4, 1, 80).height(), 20); // at least 20 high
    // Non-finite offsets fall back to the first line.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(MinimapGeometry::visibleLines(nan, std::numeric_limits<double>::infinity()),
              (MinimapGeometry::VisibleLines{0, 0}));
}

TEST(MinimapGeometry, clicksSelectTheLineUnderThePointer) {
    EXPECT_EQ(MinimapGeometry::lineAt(5, 400, 100), 1);
    EXPECT_EQ(MinimapGeometry::lineAt(8, 400, 100), 2);
    EXPECT_EQ(MinimapGeometry::lineAt(399, 400, 100), 100); // below the last bar
    EXPECT_EQ(MinimapGeometry::lineAt(-50, 400, 100), 1);
    EXPECT_EQ(MinimapGeometry::lineAt(7, 10, 100), 1); // no room: line 1
    EXPECT_EQ(MinimapGeometry::lineAt(std::numeric_limits<double>::quiet_NaN(), 400, 100), 1);
    EXPECT_EQ(MinimapGeometry::lineAt(1e300, 400, 100), 100);
}

TEST(MinimapGeometry, lineStyles) {
    using S = MinimapGeometry::LineStyle;
    // Blank includes no-break space and tab; a quote wins over a leading keyword, and a keyword
    // counts only when a space, tab or parenthesis follows it.
    const std::pair<const char16_t*, S> cases[] = {
        {u"   ", S::empty},         {u"\u00a0\t", S::empty},     {u"  # note", S::comment},
        {u"// x", S::comment},      {u"-- sql", S::comment},     {u"let s = \"x\"", S::string},
        {u"if 'a'", S::string},     {u"letter = 1", S::plain},   {u"let x = 1", S::keyword},
        {u"if(x)", S::keyword},     {u"\tfunc f()", S::keyword}, {u"let", S::plain},
        {u"return\tx", S::keyword}, {u"x = 1", S::plain},
    };
    for (const auto& [line, style] : cases)
        EXPECT_EQ(MinimapGeometry::lineStyle(QStringView(line)), style)
            << QString::fromUtf16(line).toStdString();
}

TEST(MinimapGeometry, backgroundBlendsFourPercent) {
    // The background moves 4% from the given colour, toward white when dark and toward black when
    // light.
    const QColor dark = MinimapGeometry::background(QColor::fromRgbF(0, 0, 0), true);
    EXPECT_NEAR(dark.redF(), 0.04, 1e-3);
    const QColor light = MinimapGeometry::background(QColor::fromRgbF(1, 1, 1), false);
    EXPECT_NEAR(light.blueF(), 0.96, 1e-3);
}

TEST(EditorGeometry, framesPlaceGutterTextAndMinimap) {
    using F = EditorGeometry::Frames;
    // Gutter 55 and minimap 80 leave 800 − 55 − 80 = 665 for the text; a hidden part gets an empty
    // or zero-width frame.
    EXPECT_EQ(EditorGeometry::frames({800, 600}, true, true),
              (F{QRect(0, 0, 55, 600), QRect(55, 0, 665, 600), QRect(720, 0, 80, 600)}));
    EXPECT_EQ(EditorGeometry::frames({800, 600}, true, false),
              (F{QRect(0, 0, 55, 600), QRect(55, 0, 745, 600), {}}));
    EXPECT_EQ(EditorGeometry::frames({800, 600}, false, true),
              (F{QRect(0, 0, 0, 600), QRect(0, 0, 720, 600), QRect(720, 0, 80, 600)}));
    // When gutter and minimap outgrow the window, the text width stops at 0 rather than going
    // negative.
    EXPECT_EQ(EditorGeometry::frames({50, 10}, true, true).text.width(), 0);
    EXPECT_EQ(EditorGeometry::frames({800, 600}, true, true, 70).text, QRect(70, 0, 650, 600));
}

// The gutter keeps its width until the longest number would run into the fold arrows, and
// then grows so that no number, of any length, overlaps them.
TEST(EditorGeometry, theGutterGrowsWithTheDigitsOfTheLastLine_Mend) {
    // Four digits at 7.2 still fit: 55 − 8 − 28.8 = 18.2 ≥ 3 + 12, the arrows' right edge; five
    // would leave 11.
    EXPECT_EQ(EditorGeometry::gutterWidthFor(1, 7.2), 55);
    EXPECT_EQ(EditorGeometry::gutterWidthFor(9999, 7.2), 55);
    EXPECT_GT(EditorGeometry::gutterWidthFor(100000, 7.2), EditorGeometry::gutterWidthFor(99999, 7.2));
    // lines takes 1, 19, 199, …, one more digit each round.
    for (int digits = 1, lines = 1; digits <= 9; ++digits, lines = lines * 10 + 9) {
        for (double digitWidth : {6.0, 7.2, 9.5}) {
            const int width = EditorGeometry::gutterWidthFor(lines, digitWidth);
            const double numberLeft = width - GutterGeometry::numberRightMargin - digits * digitWidth;
            EXPECT_GE(numberLeft, GutterGeometry::foldBoxLeft + GutterGeometry::foldBoxSize) << lines;
        }
    }
}

TEST(EditorGeometry, scrollingToALineCentresIt) {
    EXPECT_DOUBLE_EQ(EditorGeometry::scrollOffsetForLine(100, 340), 1513);
    EXPECT_DOUBLE_EQ(EditorGeometry::scrollOffsetForLine(1, 340), 0);
    // 340 / 17 = 20 rows on screen, so the row scrolled to is 10 above the line; zero line height
    // leaves the line as is, an infinite viewport gives 0.
    EXPECT_EQ(EditorGeometry::scrollRowForLine(99, 340, 17), 89);
    EXPECT_EQ(EditorGeometry::scrollRowForLine(0, 340, 17), 0);
    EXPECT_EQ(EditorGeometry::scrollRowForLine(5, 340, 0), 5);
    EXPECT_EQ(EditorGeometry::scrollRowForLine(5, std::numeric_limits<double>::infinity(), 17), 0);
}
