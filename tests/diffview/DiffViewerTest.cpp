// The viewer on screen (offscreen): empty state, raw text, collapsing, the hunk action,
// painting only what is in view, selecting and copying.
#include "Views/SourceControl/DiffViewer.h"
#include "Eventually.h"
#include "Features/SourceControl/DiffDocument.h"
#include "Style/Symbols.h"
#include "Views/SourceControl/DiffCanvas.h"
#include "Views/SourceControl/DiffPainting.h"

#include "QtPrinters.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QByteArray fileDiff(const QByteArray& path, int hunks) {
    QByteArray text = "diff --git a/" + path + " b/" + path + "\n--- a/" + path + "\n+++ b/" + path + "\n";
    for (int h = 0; h < hunks; ++h) {
        const QByteArray n = QByteArray::number(h * 10 + 1);
        text += "@@ -" + n + ",2 +" + n + ",2 @@ section " + QByteArray::number(h) + "\n";
        text += " context " + QByteArray::number(h) + "\n-old value\n+new value\n";
    }
    return text;
}

struct Shown {
    Shown() {
        viewer.resize(900, 1400);
        viewer.show();
    }
    QList<QToolButton*> visible(const char* name) const {
        QList<QToolButton*> out;
        for (QToolButton* b : viewer.findChildren<QToolButton*>(name)) {
            if (b->isVisibleTo(&viewer))
                out << b;
        }
        std::sort(out.begin(), out.end(), [](QToolButton* a, QToolButton* b) { return a->y() < b->y(); });
        return out;
    }
    QString message() const { return viewer.findChild<QLabel*>("diffMessage")->text(); }
    bool showsMessage() const {
        return viewer.findChild<QStackedWidget*>()->currentWidget() ==
               viewer.findChild<QLabel*>("diffMessage");
    }
    DiffViewer viewer;
};

// An 800×600 viewer in `mode`, once it shows the whole of `text`.
struct WholeDiff {
    WholeDiff(DiffViewMode mode, const QByteArray& text) {
        viewer.resize(800, 600);
        viewer.setMode(mode);
        viewer.show();
        viewer.setDiffText(text);
        complete = QTest::qWaitFor([this] { return viewer.isComplete(); });
    }
    // Rows painted by painting the page in view again.
    qint64 repaintPage() {
        DiffCanvas* canvas = viewer.canvas();
        // Updates still pending from showing the text paint first, outside what is counted.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const qint64 before = canvas->rowsPainted();
        canvas->viewport()->repaint();
        return canvas->rowsPainted() - before;
    }
    DiffViewer viewer;
    bool complete = false;
};

TEST(DiffViewer, emptyTextAndTextWithoutFiles) {
    Shown s;
    s.viewer.setDiffText({});
    EXPECT_TRUE(s.showsMessage());
    EXPECT_EQ(s.message(), "No changes");
    EXPECT_EQ(s.viewer.filesSummary(), "");

    s.viewer.setDiffText("commit abc\n\n    nothing changed\n");
    EXPECT_FALSE(s.showsMessage());
    EXPECT_EQ(s.viewer.filesSummary(), "");
    const DiffRowList& rows = s.viewer.canvas()->rowList();
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(rows.rows[0].kind, DiffRowKind::raw);
    // The raw text is selectable like any line.
    s.viewer.canvas()->selectAll();
    EXPECT_EQ(s.viewer.canvas()->selectedText(), "commit abc\n\n    nothing changed");
}

TEST(DiffViewer, actionGetsTheFileAndTheHunkPosition) {
    Shown s;
    s.viewer.setDiffText(fileDiff("one.txt", 1) + fileDiff("two.txt", 3));
    EXPECT_EQ(s.viewer.filesSummary(), QString::fromUtf8("2 files   +4 \xE2\x88\x92"
                                                         "4"));
    // No action: chevrons but no action buttons, whatever the label.
    EXPECT_EQ(s.visible("hunkChevron").size(), 4);
    EXPECT_TRUE(s.visible("hunkAction").isEmpty());

    QString path;
    int index = -1;
    s.viewer.setHunkAction(
        [&](const DiffFile& file, int hunk) {
            path = file.path;
            index = hunk;
        },
        "Unstage hunk");
    const QList<QToolButton*> actions = s.visible("hunkAction");
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[3]->text(), "Unstage hunk");
    EXPECT_EQ(actions[3]->toolTip(), "Apply just this hunk to the index");
    EXPECT_EQ(actions[3]->property(Symbols::propertyName).toString(), "plus.circle");
    actions[3]->click();
    EXPECT_EQ(path, "two.txt");
    EXPECT_EQ(index, 2);

    s.viewer.setHunkAction({});
    EXPECT_TRUE(s.visible("hunkAction").isEmpty());
}

TEST(DiffViewer, collapsedHunksSurviveModeSwitchesButNotANewText) {
    Shown s;
    const QByteArray text = fileDiff("a.txt", 2) + fileDiff("b.txt", 1);
    s.viewer.setDiffText(text);
    DiffCanvas* canvas = s.viewer.canvas();
    auto lineRows = [&] {
        int n = 0;
        for (const DiffRow& r : canvas->rowList().rows)
            n += r.kind == DiffRowKind::line || r.kind == DiffRowKind::pair;
        return n;
    };
    EXPECT_EQ(lineRows(), 9);
    QList<QToolButton*> chevrons = s.visible("hunkChevron");
    ASSERT_EQ(chevrons.size(), 3);
    chevrons[1]->click();
    chevrons = s.visible("hunkChevron");
    EXPECT_EQ(chevrons[0]->property(Symbols::propertyName).toString(), "chevron.down");
    EXPECT_EQ(chevrons[1]->property(Symbols::propertyName).toString(), "chevron.right");
    EXPECT_EQ(chevrons[2]->property(Symbols::propertyName).toString(), "chevron.down");
    EXPECT_EQ(lineRows(), 6);

    s.viewer.findChild<QToolButton*>("modeSideBySide")->click();
    EXPECT_EQ(s.viewer.mode(), DiffViewMode::sideBySide);
    EXPECT_EQ(lineRows(), 4); // a pair is one row
    s.viewer.findChild<QToolButton*>("modeUnified")->click();
    EXPECT_EQ(lineRows(), 6);

    s.visible("hunkChevron")[1]->click();
    EXPECT_EQ(lineRows(), 9);
    s.visible("hunkChevron")[0]->click();
    s.viewer.setDiffText(text);
    EXPECT_EQ(lineRows(), 9);
    EXPECT_TRUE(canvas->collapsedHunks().isEmpty());
    EXPECT_EQ(s.viewer.mode(), DiffViewMode::unified);
}

TEST(DiffViewer, paintsOnlyTheRowsInView) {
    // 20,000 changed pairs: painting a page touches a page of rows and word diffs.
    QByteArray text =
        "diff --git a/big.txt b/big.txt\n--- a/big.txt\n+++ b/big.txt\n@@ -1,20000 +1,20000 @@\n";
    for (int i = 0; i < 20000; ++i)
        text += "-value " + QByteArray::number(i) + " old\n+value " + QByteArray::number(i) + " new\n";
    for (DiffViewMode mode : {DiffViewMode::unified, DiffViewMode::sideBySide}) {
        SCOPED_TRACE(diffViewModeTitle(mode).toStdString());
        WholeDiff shown(mode, text);
        ASSERT_TRUE(shown.complete);
        DiffCanvas* canvas = shown.viewer.canvas();
        const qint64 rows = shown.repaintPage();
        EXPECT_GT(rows, 10);
        EXPECT_LT(rows, 60);
        EXPECT_LT(canvas->wordDiffsComputed(), 60);
        canvas->verticalScrollBar()->setValue(canvas->verticalScrollBar()->maximum() / 2);
        EXPECT_LT(shown.repaintPage(), 60);
        EXPECT_LT(canvas->wordDiffsComputed(), 120);
    }
}

TEST(DiffViewer, theFirstPageComputesWordMarksOnlyForThePairsItPaints) {
    // The shape of a file where every other line changed: context, removed, added, ...
    QByteArray text = "diff --git a/p.txt b/p.txt\n--- a/p.txt\n+++ b/p.txt\n@@ -1,30000 +1,30000 @@\n";
    for (int i = 0; i < 15000; ++i) {
        const QByteArray n = QByteArray::number(i);
        text +=
            " keep " + n + "\n-value " + n + " = compute(x)\n+value " + n + " = computeFaster(x, cache)\n";
    }
    for (DiffViewMode mode : {DiffViewMode::unified, DiffViewMode::sideBySide}) {
        SCOPED_TRACE(diffViewModeTitle(mode).toStdString());
        WholeDiff shown(mode, text);
        ASSERT_TRUE(shown.complete);
        DiffCanvas* canvas = shown.viewer.canvas();
        const qint64 rows = shown.repaintPage();
        EXPECT_GT(rows, 10);
        EXPECT_LT(rows, 60);
        // One word diff per pair on the page: a unified pair takes two rows, a side-by-side
        // pair one of every two rows.
        EXPECT_GT(canvas->wordDiffsComputed(), 0);
        EXPECT_LE(canvas->wordDiffsComputed(), rows / 2 + 1);
        // Painting the same page again computes nothing new.
        shown.repaintPage();
        EXPECT_LE(canvas->wordDiffsComputed(), rows / 2 + 1);
    }
}

TEST(DiffViewer, selectionCopiesLineTextWithoutMarkersOrCarriageReturns) {
    Shown s;
    s.viewer.setDiffText(
        "diff --git a/t b/t\n--- a/t\n+++ b/t\n@@ -1,2 +1,2 @@\n keep\tthis\r\n-gone\r\n+here\r\n");
    DiffCanvas* canvas = s.viewer.canvas();
    canvas->selectAll();
    EXPECT_EQ(canvas->selectedText(), "keep\tthis\ngone\nhere");

    // Side by side, a selection stays in the column where it began.
    s.viewer.setMode(DiffViewMode::sideBySide);
    const DiffRowList& rows = canvas->rowList();
    const int firstPair = 2; // file header, hunk bar, then "keep"
    ASSERT_EQ(rows.rows[firstPair].kind, DiffRowKind::pair);
    const int y = canvas->rowTop(firstPair + 1) - canvas->verticalScrollBar()->value() + 4;
    const int width = canvas->viewport()->width() - 24;
    const int rightColumn = 12 + (width - 1) / 2 + 1 + 40 + 6 + 1; // the right column's first character
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, QPoint(rightColumn, y - 18));
    QTest::mouseMove(canvas->viewport(), QPoint(canvas->viewport()->width() - 20, y));
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, QPoint(canvas->viewport()->width() - 20, y));
    EXPECT_EQ(canvas->selectedText(), "keep\tthis\nhere");
}

TEST(DiffViewer, wordMarksAreTheModesOwnAfterEverySwitch) {
    // Unified pairs "beta two" with "alpha ONE"; side by side pairs alpha with alpha and
    // beta with beta: one removed line has a different partner in each mode.
    const QByteArray text = "diff --git a/w b/w\n--- a/w\n+++ b/w\n@@ -1,2 +1,2 @@\n"
                            "-alpha one\n-beta two\n+alpha ONE\n+beta TWO\n";
    // The page painted in the last of `modes`, and the word diffs computed on the way.
    auto paintedIn = [&](const QList<DiffViewMode>& modes) {
        DiffViewer viewer;
        viewer.resize(700, 300);
        viewer.setMode(modes.first()); // nothing is painted in another mode first
        viewer.show();
        viewer.setDiffText(text);
        QCoreApplication::processEvents(); // lays the viewer out
        for (DiffViewMode mode : modes) {
            viewer.setMode(mode);
            const qint64 before = viewer.canvas()->rowsPainted();
            viewer.canvas()->viewport()->repaint();
            EXPECT_GT(viewer.canvas()->rowsPainted(), before);
        }
        return std::pair(viewer.canvas()->viewport()->grab().toImage(), viewer.canvas()->wordDiffsComputed());
    };
    const auto unified = DiffViewMode::unified;
    const auto sideBySide = DiffViewMode::sideBySide;
    // Unified has one pair, side by side two others: three diffs once both were shown.
    EXPECT_EQ(paintedIn({unified}).second, 1);
    EXPECT_EQ(paintedIn({sideBySide}).second, 2);
    for (DiffViewMode last : {unified, sideBySide}) {
        SCOPED_TRACE(diffViewModeTitle(last).toStdString());
        const DiffViewMode other = last == unified ? sideBySide : unified;
        const QImage fresh = paintedIn({last}).first;
        for (const QList<DiffViewMode>& order : {QList{other, last}, QList{last, other, last}}) {
            const auto [image, diffs] = paintedIn(order);
            EXPECT_EQ(image, fresh);
            EXPECT_EQ(diffs, 3);
        }
    }
}

TEST(DiffViewer, mendANoNewlineMarkerShowsItsTextOnce) {
    Shown s;
    s.viewer.setDiffText(
        "diff --git a/n b/n\n--- a/n\n+++ b/n\n@@ -1 +1 @@\n-old\n\\ No newline at end of file\n"
        "+new\n\\ No newline at end of file\n");
    DiffCanvas* canvas = s.viewer.canvas();
    for (DiffViewMode mode : {DiffViewMode::unified, DiffViewMode::sideBySide}) {
        s.viewer.setMode(mode);
        canvas->selectAll();
        const QString copied = canvas->selectedText();
        // The marker is its own text, backslash included, and the sign column adds none.
        // Side by side, each column (here the new one) holds its own file's marker once.
        if (mode == DiffViewMode::unified)
            EXPECT_EQ(copied, "old\n\\ No newline at end of file\nnew\n\\ No newline at end of file");
        else
            EXPECT_EQ(copied, "new\n\\ No newline at end of file");
    }
    EXPECT_EQ(UnifiedHunkLines::sign(DiffLineKind::noNewline), " ");
    EXPECT_EQ(UnifiedHunkLines::sign(DiffLineKind::added), "+");
    EXPECT_EQ(UnifiedHunkLines::sign(DiffLineKind::removed), "-");
}

TEST(DiffViewer, mendACommitShowsItsHeaderAboveItsFiles) {
    Shown s;
    s.viewer.setDiffText("commit 0123456789abcdef\nAuthor: Ann <ann@example.invalid>\n"
                         "Date:   Mon Jan 1 00:00:00 2024 +0000\n\n    Fix the thing\n\n" +
                         fileDiff("a.txt", 1));
    const DiffRowList& rows = s.viewer.canvas()->rowList();
    ASSERT_GE(rows.rows.size(), 7);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(rows.rows[r].kind, DiffRowKind::raw) << r;
    EXPECT_EQ(rows.rows[6].kind, DiffRowKind::fileHeader);
    EXPECT_EQ(s.viewer.filesSummary(), QString::fromUtf8("1 file   +1 \xE2\x88\x92"
                                                         "1"));
    s.viewer.canvas()->selectAll();
    EXPECT_TRUE(s.viewer.canvas()->selectedText().startsWith(
        "commit 0123456789abcdef\nAuthor: Ann <ann@example.invalid>\nDate:   Mon Jan 1 00:00:00 2024 "
        "+0000\n\n"
        "    Fix the thing\n\n"));
}

TEST(DiffViewer, theChosenModeIsFilledWithTheAccentColour) {
    Shown s;
    auto fillOf = [&](const char* name) {
        auto* button = s.viewer.findChild<QToolButton*>(name);
        const QImage image = button->grab().toImage();
        return image.pixelColor(image.width() / 8, image.height() / 2);
    };
    // The accent, taken as much darker as its label needs: its hue, about its saturation.
    const QColor accent = s.viewer.palette().color(QPalette::Highlight);
    const auto isAccent = [&](const QColor& c) {
        return std::abs(c.hslHue() - accent.hslHue()) <= 8 &&
               c.hslSaturation() >= accent.hslSaturation() * 8 / 10 && c.lightness() <= accent.lightness();
    };
    EXPECT_TRUE(isAccent(fillOf("modeUnified"))) << fillOf("modeUnified").name().toStdString();
    EXPECT_FALSE(isAccent(fillOf("modeSideBySide"))) << fillOf("modeSideBySide").name().toStdString();
    s.viewer.findChild<QToolButton*>("modeSideBySide")->click();
    EXPECT_FALSE(isAccent(fillOf("modeUnified"))) << fillOf("modeUnified").name().toStdString();
    EXPECT_TRUE(isAccent(fillOf("modeSideBySide"))) << fillOf("modeSideBySide").name().toStdString();
}

TEST(DiffViewer, aLargeTextIsReadOffTheMainThread) {
    Shown s;
    QByteArray text = "diff --git a/l b/l\n--- a/l\n+++ b/l\n@@ -1,40000 +1,40000 @@\n";
    while (text.size() <= DiffViewer::readAtOnceLimit)
        text += " a line of context text\n";
    s.viewer.setDiffText(text);
    EXPECT_FALSE(s.viewer.isReady());
    EXPECT_EQ(s.message(), "Loading…");
    // A newer text supersedes the read in flight: its result is dropped.
    s.viewer.setDiffText(fileDiff("small.txt", 1));
    EXPECT_TRUE(s.viewer.isReady());
    QByteArray second = text;
    second.replace("a/l b/l", "a/m b/m").replace("+++ b/l", "+++ b/m");
    s.viewer.setDiffText(second);
    ASSERT_EVENTUALLY(s.viewer.isComplete());
    EXPECT_EQ(s.viewer.canvas()->document()->files.value(0).path, "m");
    EXPECT_EQ(s.viewer.diffText(), second);
}

} // namespace
