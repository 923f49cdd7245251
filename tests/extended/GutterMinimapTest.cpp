/*
 * Tests the line-number gutter beside the editor and the minimap. GutterTest lays out a
 * LineNumberView beside an EditorTextView that share one CodeFoldingManager, loads a six-line text
 * and shows the window so that rows have real geometry; its tests then click the gutter's columns
 * and check rows, the current line, bookmarks and folds. The minimap tests check how height sets
 * the scale and the line a click names, how a line's start picks its colour, when bars are
 * rendered again, and that bar drawing matches a line-by-line reference. Recorder collects what
 * the shared notification hub posts.
 */
#include "Core/Editor/CodeFoldingManager.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/Extended/LineNumberView.h"
#include "Core/Editor/Extended/MinimapNSView.h"
#include "Core/Editor/LineBreakBridge.h"
#include "Services/NotificationHub.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every notification of one name posted while the recorder lives.
struct Recorder {
    QObject context;
    std::vector<Notification> seen;
    // The lambda captures `this`, so a Recorder must stay where it was built while notifications
    // can arrive.
    explicit Recorder(NotificationName name) {
        NotificationHub::shared().observe(name, &context,
                                          [this](const Notification& n) { seen.push_back(n); });
    }
};

class GutterTest : public testing::Test {
protected:
    QWidget window;
    LineNumberView* gutter = new LineNumberView(&window);
    EditorTextView* view = new EditorTextView(&window);
    // Members are built in declaration order, so `view` must come before `folding`, which reads
    // its document.
    CodeFoldingManager folding{view->document()};

    // The fixed width of 65 is what makes the click offsets of the tests mean something: x 5 lands
    // in the bookmark column, x 30 between columns and x 60 in the fold column.
    void SetUp() override {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        gutter->setFixedWidth(65);
        layout->addWidget(gutter);
        layout->addWidget(view);
        gutter->setTextView(view);
        gutter->codeFoldingManager = &folding;
        view->setCodeFoldingManager(&folding);
        window.resize(400, 300);
        // Six lines: each CR LF is a single break, so "a {", "  b", "  c", "}", "x" and "y" become
        // blocks 0 to 5.
        LineBreakBridge::load(*view->document(), u"a {\r\n  b\r\n  c\r\n}\nx\ny");
        window.show();
        // Rows only have tops and heights once the window is exposed, so every test that uses
        // pointOn needs this wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Returns the vertical middle of the row for the 1-based `line`, at the given x; a folded or
    // scrolled-off line fails the test and yields a null point.
    QPoint pointOn(int line, int x) {
        for (const auto& row : gutter->visibleRows())
            if (row.line == line)
                return QPoint(x, int(row.top + row.height / 2));
        ADD_FAILURE() << "line " << line << " not shown";
        return {};
    }
};

TEST_F(GutterTest, RowsLineUpWithTheirLinesAndSkipFoldedOnes) {
    const auto rows = gutter->visibleRows();
    ASSERT_EQ(rows.size(), 6); // CR LF counts once
    // The text's first line sits below the view's document margin; its row does too.
    view->moveCursor(QTextCursor::Start);
    const QRectF caret = view->caretRect();
    const double caretTop =
        gutter->mapFromGlobal(view->viewport()->mapToGlobal(caret.topLeft().toPoint())).y();
    EXPECT_GT(caretTop, 0);
    EXPECT_NEAR(rows[0].top, caretTop, 1.0);
    folding.setFoldableRegions({{0, 1, 4, FoldableRegion::FoldType::braces}});
    folding.toggleFold(1);
    QList<int> lines;
    for (const auto& row : gutter->visibleRows())
        lines.append(row.line);
    EXPECT_EQ(lines, (QList<int>{1, 4, 5, 6}));
}

TEST_F(GutterTest, TheCurrentLineIsWhereTheSelectionStarts) {
    const auto select = [this](int anchor, int position) {
        QTextCursor cursor(view->document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    };
    const int line2 = view->document()->findBlockByNumber(1).position();
    const int line4 = view->document()->findBlockByNumber(3).position();
    select(line2 + 1, line2 + 1);
    EXPECT_EQ(gutter->currentLine(), 2);
    select(line2 + 1, line4); // the caret ends on line 4, the selection starts on line 2
    EXPECT_EQ(gutter->currentLine(), 2);
    select(line4, line2 + 1); // made upwards: the caret is at the start
    EXPECT_EQ(gutter->currentLine(), 2);
    // A gutter with no text view has no current line and answers 0.
    LineNumberView lonely;
    EXPECT_EQ(lonely.currentLine(), 0);
}

TEST_F(GutterTest, ClickingLeftTogglesABookmarkAndPostsIt) {
    Recorder posted(NotificationName::bookmarksChanged);
    // x 5 is the bookmark column; the posted notification carries the line in its user info and
    // the gutter as its object.
    QTest::mouseClick(gutter, Qt::LeftButton, {}, pointOn(3, 5));
    EXPECT_EQ(gutter->bookmarks(), (std::set<int>{3}));
    ASSERT_EQ(posted.seen.size(), 1u);
    EXPECT_EQ(posted.seen[0].userInfo.value("line").toInt(), 3);
    EXPECT_EQ(posted.seen[0].object.value<QObject*>(), gutter);
    QTest::mouseClick(gutter, Qt::LeftButton, {}, pointOn(3, 5));
    EXPECT_TRUE(gutter->bookmarks().empty());
    EXPECT_EQ(posted.seen.size(), 2u);

    // Between the bookmark column and the fold column a click does nothing.
    QTest::mouseClick(gutter, Qt::LeftButton, {}, pointOn(3, 30));
    EXPECT_TRUE(gutter->bookmarks().empty());
    // Bookmarks are line numbers: an edit above does not move them.
    gutter->toggleBookmark(5);
    QTextCursor(view->document()).insertText("new\n");
    EXPECT_TRUE(gutter->hasBookmark(5));
}

TEST_F(GutterTest, NextAndPreviousBookmarkDoNotWrap) {
    for (int line : {2, 5, 9})
        gutter->toggleBookmark(line);
    struct Case {
        int from;
        std::optional<int> next, previous;
    };
    // Searches are strict and never wrap: from 5 the next is 9 and the previous 2, from 9 there is
    // no next. Out-of-range starts (INT_MAX, -1) still give the nearest bookmark on the inside.
    for (const Case& c :
         {Case{1, 2, std::nullopt}, Case{2, 5, std::nullopt}, Case{5, 9, 2}, Case{9, std::nullopt, 5},
          Case{INT_MAX, std::nullopt, 9}, Case{-1, 2, std::nullopt}}) {
        EXPECT_EQ(gutter->nextBookmark(c.from), c.next) << c.from;
        EXPECT_EQ(gutter->previousBookmark(c.from), c.previous) << c.from;
    }
    gutter->clearAllBookmarks();
    EXPECT_FALSE(gutter->nextBookmark(0).has_value());
}

TEST_F(GutterTest, ClickingTheFoldColumnFoldsAndUnfoldsWithoutTouchingTheText) {
    folding.setFoldableRegions({{0, 1, 4, FoldableRegion::FoldType::braces}});
    const QString before = LineBreakBridge::text(*view->document());
    // x 60 is the fold column; folding only hides blocks, which the text comparison below
    // confirms.
    QTest::mouseClick(gutter, Qt::LeftButton, {}, pointOn(1, 60));
    EXPECT_TRUE(folding.foldedRegionStartLines().contains(1));
    EXPECT_FALSE(view->document()->findBlockByNumber(1).isVisible());
    QTest::mouseClick(gutter, Qt::LeftButton, {}, pointOn(1, 60));
    EXPECT_TRUE(folding.foldedRegionStartLines().isEmpty());
    EXPECT_EQ(LineBreakBridge::text(*view->document()), before);
    // No region starts on line 5: only a redraw, no bookmark either.
    QTest::mouseClick(gutter, Qt::LeftButton, {}, pointOn(5, 60));
    EXPECT_TRUE(gutter->bookmarks().empty());
}

TEST(GutterWithoutView, PaintsAndIgnoresClicks) {
    LineNumberView gutter;
    gutter.resize(0, 0);
    // Painting at zero size and again at a real size, both with no text view, must not fail.
    gutter.grab();
    gutter.resize(65, 100);
    gutter.grab();
    QTest::mouseClick(&gutter, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(gutter.bookmarks().empty());
    EXPECT_TRUE(gutter.visibleRows().isEmpty());
}

// Joined with no trailing break, so the minimap sees exactly 100 lines.
QString hundredLines() {
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QString("line %1").arg(i);
    return lines.join('\n');
}

TEST(Minimap, ScaleAndClicksFollowTheHeight) {
    struct Case {
        int height;
        double scale;
        std::optional<int> lineAt50;
    };
    // The cases fit scale = (height − 20) / (2 × 100) and a bar pitch of 2 × scale starting at y
    // 10, so line = (y − 10) / (2 × scale) + 1: at height 220, (50 − 10) / 2 + 1 = 21; at 120, 40
    // / 1 + 1 = 41; at 10 the scale is −0.05 and 40 / −0.1 + 1 = −399. A zero scale gives no line.
    for (const Case& c :
         {Case{220, 1, 21}, Case{120, 0.5, 41}, Case{20, 0, std::nullopt}, Case{10, -0.05, -399}}) {
        SCOPED_TRACE(c.height);
        MinimapNSView minimap;
        minimap.resize(80, c.height);
        minimap.update(hundredLines(), EditorTheme::monokai(), Language::plainText, 1);
        EXPECT_DOUBLE_EQ(minimap.scale(), c.scale);
        EXPECT_EQ(minimap.lineAt(50), c.lineAt50);
        Recorder posted(NotificationName::navigateToLine);
        minimap.show();
        // The click is kept inside the widget: at height 10 it lands on y 9.
        const int clickY = std::min(50, c.height - 1);
        QTest::mouseClick(&minimap, Qt::LeftButton, {}, QPoint(5, clickY));
        const auto asked = minimap.lineAt(clickY);
        ASSERT_EQ(posted.seen.size(), asked ? 1u : 0u); // at H 20: nothing
        if (asked)
            EXPECT_EQ(posted.seen[0].object.toInt(), *asked);
        minimap.grab(); // paints without failing, bars or none
    }
    MinimapNSView minimap;
    minimap.resize(80, 220);
    minimap.update(hundredLines(), EditorTheme::monokai(), Language::plainText, 1);
    // (0 − 10) / 2 + 1 = −4, since lineAt does not clamp to the first line.
    EXPECT_EQ(minimap.lineAt(0), -4);              // above the first bar: not clamped
    EXPECT_EQ(minimap.lineAt(1e12), std::nullopt); // past what an int holds
}

TEST(Minimap, LinesAreTheEditorsAndColouredByTheirStart) {
    const EditorTheme& theme = EditorTheme::monokai();
    auto faded = [](const CodableColor& c, float alpha) {
        QColor q = c.toQColor();
        q.setAlphaF(alpha);
        return q;
    };
    struct Case {
        QString line;
        QColor colour;
    };
    // Comment markers (//, #, --) after leading whitespace and an opening quote choose their
    // colours; "format" and "return" take the keyword colour, and all three of these use alpha
    // 0.6. "Return" in another case, plain text and an empty line take the text colour at alpha
    // 0.5.
    for (const Case& c :
         {Case{"  // note", faded(theme.commentColor, 0.6f)}, Case{"\t# x", faded(theme.commentColor, 0.6f)},
          Case{"-- sql", faded(theme.commentColor, 0.6f)}, Case{"'s'", faded(theme.stringColor, 0.6f)},
          Case{"\"s\"", faded(theme.stringColor, 0.6f)}, Case{"format(x)", faded(theme.keywordColor, 0.6f)},
          Case{"  return 1", faded(theme.keywordColor, 0.6f)}, Case{"x = 1", faded(theme.textColor, 0.5f)},
          Case{"", faded(theme.textColor, 0.5f)}, Case{"Return", faded(theme.textColor, 0.5f)}})
        EXPECT_EQ(MinimapNSView::lineColor(c.line, theme), c.colour) << c.line.toStdString();

    MinimapNSView minimap;
    // Four breaks of four kinds (CR LF, CR, U+2028, LF) give five lines; an empty text still
    // counts one line.
    minimap.update("a\r\nb\rc\u2028d\ne", theme, Language::plainText, 1);
    EXPECT_EQ(minimap.lineCount(), 5); // CR LF once
    minimap.update("", theme, Language::plainText, 1);
    EXPECT_EQ(minimap.lineCount(), 1);
}

TEST(Minimap, RepaintsReuseTheBars) {
    MinimapNSView minimap;
    minimap.resize(80, 220);
    minimap.update(hundredLines(), EditorTheme::monokai(), Language::plainText, 1);
    minimap.grab();
    // Only the cursor line differs and the text is the same, so the bars are reused and the render
    // count stays 1; the extra line below forces a second render.
    minimap.update(hundredLines(), EditorTheme::monokai(), Language::plainText, 50); // the cursor moves
    minimap.grab();
    EXPECT_EQ(minimap.barRenderCount(), 1);
    minimap.update(hundredLines() + "\nmore", EditorTheme::monokai(), Language::plainText, 50);
    minimap.grab();
    EXPECT_EQ(minimap.barRenderCount(), 2);
    // A megabyte line and a zero-sized view draw without failing.
    minimap.update(QString(1 << 20, u'x'), EditorTheme::monokai(), Language::plainText, INT_MAX);
    minimap.grab();
    minimap.resize(0, 0);
    minimap.grab();
}

TEST(Minimap, ThinBarsPaintTheSamePixelsWithWorkBoundedByTheHeight) {
    const EditorTheme& theme = EditorTheme::monokai();
    struct Case {
        int lines;
        int height;
    };
    // From bars of whole pixels down to bars of a hundredth of one.
    for (const Case& c :
         {Case{100, 220}, Case{150, 130}, Case{333, 220}, Case{5000, 300}, Case{100000, 800}}) {
        SCOPED_TRACE(c.lines);
        QStringList lines;
        for (int i = 0; i < c.lines; ++i)
            lines << (i % 5 == 0 ? QString("// %1").arg(i) : QString(i % 37 + (i % 3 == 0 ? 90 : 0), u'x'));
        MinimapNSView minimap;
        minimap.resize(120, c.height);
        minimap.update(lines.join('\n'), theme, Language::swift, 1);
        minimap.grab();
        const QImage& drawn = minimap.barsImage();
        ASSERT_FALSE(drawn.isNull());

        // Every line's bar, as the drawing is described: the pixels must be the same.
        QImage every(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        every.setDevicePixelRatio(drawn.devicePixelRatio());
        every.fill(Qt::transparent);
        QPainter painter(&every);
        const double s = minimap.scale();
        for (int i = 0; i < c.lines; ++i) {
            const double y = 2 * s * i + 10;
            if (y > c.height)
                break;
            const double width = std::min(double(lines[i].size()), 120.0 - 4);
            painter.fillRect(QRectF(2, y, width, 2 * s * 0.8), MinimapNSView::lineColor(lines[i], theme));
        }
        painter.end();
        EXPECT_EQ(drawn, every);
        // Fill calls are bounded by pixel rows, not lines: 100000 lines at height 800 allow at
        // most 801 fills.
        EXPECT_LE(minimap.barsFilled(), std::min(c.lines, c.height + 1));
    }
}

} // namespace
