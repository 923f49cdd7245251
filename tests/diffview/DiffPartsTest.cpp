// A diff read while git prints it: the parts read so far, the whole read in any steps
// being the same as read at once, the viewer keeping its state as parts grow, hunk
// actions that wait for the whole diff, and the first page shown after a page of lines.
#include "Eventually.h"
#include "Features/SourceControl/DiffDocument.h"
#include "Features/SourceControl/DiffParser.h"
#include "Features/SourceControl/GitService.h"
#include "GitWaiting.h"
#include "Views/SourceControl/DiffCanvas.h"
#include "Views/SourceControl/DiffLoader.h"
#include "Views/SourceControl/DiffViewer.h"

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The files without their identities, so documents read apart can be compared.
QList<DiffFile> withoutIds(QList<DiffFile> files) {
    // Clears the file and hunk identities on a copy, so documents parsed apart compare by content
    // alone while the caller's list keeps its identities.
    for (DiffFile& f : files) {
        f.id = QUuid();
        for (DiffHunk& h : f.hunks)
            h.id = QUuid();
    }
    return files;
}

// Collects hunk identities in file order, then hunk order, so a later list can be checked to start
// with an earlier one.
QList<QUuid> hunkIds(const QList<DiffFile>& files) {
    QList<QUuid> ids;
    for (const DiffFile& f : files) {
        for (const DiffHunk& h : f.hunks)
            ids << h.id;
    }
    return ids;
}

// The first `lines` lines of `text`, each with its line break.
QByteArray firstLines(const QByteArray& text, qsizetype lines) {
    // Steps past one line break per line; a last line without a break takes the rest of the text.
    // For example, "a\nb\nc" with 2 lines gives "a\nb\n", with 5 gives all of it, and with 0 gives
    // an empty array.
    qsizetype pos = 0;
    for (qsizetype n = 0; n < lines && pos < text.size(); ++n) {
        const qsizetype end = text.indexOf('\n', pos);
        pos = end < 0 ? text.size() : end + 1;
    }
    return text.left(pos);
}

QByteArray pairsDiff(int pairs) {
    QByteArray text = "diff --git a/p.txt b/p.txt\nindex 1..2 100644\n--- a/p.txt\n+++ b/p.txt\n"
                      "@@ -1,2 +1,2 @@\n-first\n+First\n";
    text += "@@ -10," + QByteArray::number(pairs) + " +10," + QByteArray::number(pairs) + " @@\n";
    for (int i = 0; i < pairs; ++i)
        text += "-value " + QByteArray::number(i) + " old\n+value " + QByteArray::number(i) + " new\n";
    return text;
}

TEST(DiffDocumentBuilder, readingInAnyStepsGivesWhatReadingAtOnceGives) {
    const QByteArray umlaut = "\xC3\xA4";
    struct Case {
        const char* name;
        QByteArray text;
        // Only the last two cases lower the cap, to make the builder cut the diff.
        qsizetype cap = DiffDocument::defaultLineCap;
    };
    const Case cases[] = {
        {"no newline at the end, CR LF and a multi-byte character split across pieces",
         "diff --git a/w.txt b/w.txt\n--- a/w.txt\n+++ b/w.txt\n@@ -1,2 +1,2 @@\n ctx\r\n-" + umlaut +
             "\r\n+o\r\n\\ No newline at end of file\n"},
        {"binary, rename and mode change",
         "diff --git a/b.png b/b.png\nindex 1..2 100644\nBinary files a/b.png and b/b.png differ\n"
         "diff --git a/old.txt b/new.txt\nsimilarity index 90%\nrename from old.txt\nrename to new.txt\n"
         "--- a/old.txt\n+++ b/new.txt\n@@ -1 +1 @@\n-a\n+b\n"
         "diff --git a/x.sh b/x.sh\nold mode 100644\nnew mode 100755\n"},
        {"a commit's header, then a file, and a last line without a line break",
         "commit 1234\nAuthor: A <a@b>\n\n    message\n\ndiff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1 +1 "
         "@@\n-x\n+y"},
        {"no file at all", "just some\ntext\n"},
        {"combined",
         "diff --cc f.txt\nindex 1,2..3\n--- a/f.txt\n+++ b/f.txt\n@@@ -1,1 -1,1 +1,2 @@@\n++x\n"},
        {"not UTF-8", "diff --git a/l b/l\n--- a/l\n+++ b/l\n@@ -1 +1 @@\n-caf\xE9\n+cafe\n"},
        {"cut at a hunk boundary", pairsDiff(3), 12},
        {"cut inside the only hunk",
         "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,9 +1,9 @@\n-a\n+b\n-c\n+d\n", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading at once is the reference that every stepped read below must match.
        const auto once = DiffDocument::read(c.text, c.cap);
        for (const int step : {1, 2, 5}) {
            SCOPED_TRACE(step);
            DiffDocumentBuilder builder(c.cap);
            QList<QUuid> seen;
            // Pieces of 3 bytes, read `step` lines at a time; every part is the diff of
            // the lines read so far, and keeps the identities it gave its hunks.
            for (qsizetype at = 0; at < c.text.size(); at += 3) {
                // Three-byte pieces split lines, CR LF pairs and the two-byte character across
                // appends, so the builder must hold partial lines between calls.
                builder.append(c.text.mid(at, 3));
                // Keeps reading while lines are consumed, so each part covers every whole line
                // appended so far.
                while (builder.readLines(step) > 0) {
                    const auto part = builder.snapshot();
                    // A snapshot is never complete and offers no hunk to apply, even when all the
                    // bytes are in; only finish() gives that.
                    EXPECT_FALSE(part->complete);
                    EXPECT_FALSE(part->canApply(0, 0));
                    // The builder shows at most `cap` lines, so the expected prefix is capped the
                    // same way.
                    const QByteArray prefix = firstLines(c.text, std::min(builder.linesRead(), c.cap));
                    // Combined diffs are skipped here because they are shown raw without files, so
                    // the plain parser's files are no reference.
                    if (!part->combined)
                        EXPECT_EQ(withoutIds(part->files),
                                  withoutIds(DiffParser::parse(QString::fromUtf8(prefix))));
                    const QList<QUuid> ids = hunkIds(part->files);
                    // Identities already handed out must lead every later part, so a growing part
                    // never renames a hunk.
                    EXPECT_EQ(ids.mid(0, seen.size()), seen);
                    seen = ids;
                }
            }
            const auto whole = builder.finish();
            EXPECT_TRUE(whole->complete);
            EXPECT_EQ(whole->bytes, c.text);
            EXPECT_EQ(withoutIds(whole->files), withoutIds(once->files));
            // Compares only the shorter length, since the whole may hold fewer hunks than the last
            // part or more.
            EXPECT_EQ(hunkIds(whole->files).mid(0, seen.size()), seen.mid(0, hunkIds(whole->files).size()));
            EXPECT_EQ(whole->rawLines, once->rawLines);
            EXPECT_EQ(whole->validUtf8, once->validUtf8);
            EXPECT_EQ(whole->combined, once->combined);
            EXPECT_EQ(std::tuple(whole->totalLines, whole->shownLines, whole->lastHunkCut),
                      std::tuple(once->totalLines, once->shownLines, once->lastHunkCut));
            EXPECT_EQ(std::tuple(whole->added, whole->removed, whole->maxColumns),
                      std::tuple(once->added, once->removed, once->maxColumns));
            // The guard skips cases with no file, such as plain text.
            for (int h = 0; !whole->files.isEmpty() && h < whole->files[0].hunks.size(); ++h)
                EXPECT_EQ(whole->canApply(0, h), once->canApply(0, h));
        }
    }
}

TEST(DiffCanvas, morePartsOfOneDiffKeepTheViewAndAWaitingActionRunsOnceWhole) {
    // 2,000 pairs give about 4,000 lines; the part holds only 300 of them, which is why the scroll
    // range later grows more than fivefold.
    const QByteArray text = pairsDiff(2000);
    DiffDocumentBuilder builder;
    builder.append(text);
    builder.readLines(300);
    const auto part = builder.snapshot();
    const auto whole = builder.finish();

    DiffCanvas canvas;
    canvas.resize(800, 600);
    canvas.show();
    QList<std::pair<int, int>> applied;
    // Records every (file, hunk) the canvas applies, so the test can see when a pressed action
    // really runs.
    canvas.setAction([&](int file, int hunk) { applied << std::pair(file, hunk); }, "Stage hunk");
    canvas.setDocument(part);
    QScrollBar* bar = canvas.verticalScrollBar();
    const int partRange = bar->maximum();
    // Collapsing the first hunk and scrolling to 40 sets view state that must survive swapping in
    // the whole of the same diff.
    canvas.toggleHunk(part->files[0].hunks[0].id);
    bar->setValue(40);

    // Pressed while the rest is still being read: nothing yet.
    QToolButton* action = nullptr;
    // Hunk action buttons are found by object name; only a visible one carrying hunk 0 is taken.
    for (QToolButton* b : canvas.findChildren<QToolButton*>("hunkAction")) {
        if (b->isVisibleTo(&canvas) && b->property("hunk").toInt() == 0)
            action = b;
    }
    ASSERT_TRUE(action);
    action->click();
    QCoreApplication::processEvents();
    // The press on a partial document is held back, not run.
    EXPECT_TRUE(applied.isEmpty());

    canvas.setDocument(whole);
    EXPECT_GT(bar->maximum(), 5 * partRange); // the range grew with the diff
    EXPECT_EQ(bar->value(), 40);
    EXPECT_TRUE(canvas.collapsedHunks().contains(whole->files[0].hunks[0].id));
    // The held action runs once the whole document arrives; EVENTUALLY allows it to run from a
    // later event.
    ASSERT_EVENTUALLY_EQ(applied, (QList<std::pair<int, int>>{{0, 0}}));

    // A different diff drops what was waiting and what was collapsed.
    DiffDocumentBuilder other;
    other.append(text);
    other.readLines(300);
    canvas.setDocument(other.snapshot());
    for (QToolButton* b : canvas.findChildren<QToolButton*>("hunkAction")) {
        if (b->isVisibleTo(&canvas))
            b->click();
    }
    // A document read afresh is not the completion of the `other` snapshot, so the clicks held for
    // it are dropped and its collapsed set is cleared; applied stays at the single earlier call.
    canvas.setDocument(DiffDocument::read(text));
    QCoreApplication::processEvents();
    EXPECT_EQ(applied.size(), 1);
    EXPECT_TRUE(canvas.collapsedHunks().isEmpty());
}

TEST(DiffLoader, theFirstPageIsPaintedAfterAPageOfLinesIsRead) {
    // A random suffix gives each run its own repository folder.
    const QString folder =
        kelvotest::testHome() + "/repo-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(folder);
    auto git = [&](const QStringList& args) {
        QByteArray out;
        EXPECT_EQ(kelvotest::runProgram("git", args, folder, &out), 0) << out.toStdString();
    };
    git({"init", "-q"});
    QByteArray before;
    QByteArray after;
    // Every odd line changes, giving exactly 10,000 removed and 10,000 added lines for the checks
    // below.
    for (int i = 0; i < 20000; ++i) {
        before += "line " + QByteArray::number(i) + " = compute(x)\n";
        after += i % 2 ? "line " + QByteArray::number(i) + " = computeFaster(x, cache)\n"
                       : "line " + QByteArray::number(i) + " = compute(x)\n";
    }
    ASSERT_TRUE(kelvotest::writeFile(folder + "/f.txt", before));
    git({"add", "f.txt"});
    git({"commit", "-q", "-m", "c"});
    ASSERT_TRUE(kelvotest::writeFile(folder + "/f.txt", after));

    WaitingGit service;
    ASSERT_TRUE(service.open(folder));
    for (DiffViewMode mode : {DiffViewMode::unified, DiffViewMode::sideBySide}) {
        SCOPED_TRACE(diffViewModeTitle(mode).toStdString());
        DiffViewer viewer;
        viewer.resize(800, 600);
        viewer.setMode(mode);
        viewer.show();
        // The viewer starts in its loading state, as it would before any part arrives.
        viewer.showLoading();
        DiffLoader loader(service);
        qsizetype linesAtFirstPaint = -1;
        qint64 wordDiffsAtFirstPaint = -1;
        // The first callback receives the diff bytes, the second each part as it is read.
        loader.loadFileDiff(
            "f.txt", false, [&](const QByteArray& diff) { viewer.setDiffText(diff); },
            [&](std::shared_ptr<const DiffDocument> part) {
                viewer.showPart(std::move(part));
                // Captures the shown lines and word-diff count at the first part that painted any
                // rows, once only, since linesAtFirstPaint then stops being negative.
                if (linesAtFirstPaint < 0 && viewer.canvas()->rowsPainted() > 0) {
                    linesAtFirstPaint = viewer.canvas()->document()->shownLines;
                    wordDiffsAtFirstPaint = viewer.canvas()->wordDiffsComputed();
                }
            });
        ASSERT_EVENTUALLY_WITHIN(20000, viewer.isComplete());
        // The first page was painted from the first page of lines, with word marks for
        // the pairs on it alone.
        EXPECT_EQ(linesAtFirstPaint, DiffLoader::firstPartLines);
        EXPECT_GT(wordDiffsAtFirstPaint, 0);
        // Word diffs are computed only for pairs on the painted page, not for all 10,000 pairs.
        EXPECT_LE(wordDiffsAtFirstPaint, 40);
        const DiffDocument* doc = viewer.canvas()->document();
        EXPECT_EQ(doc->removed, 10000);
        EXPECT_EQ(doc->added, 10000);
        // The literal is split so that the digits are not read as part of the preceding hex
        // escape.
        EXPECT_EQ(viewer.filesSummary(), QString::fromUtf8("1 file   +10000 \xE2\x88\x92"
                                                           "10000"));
        // The final document's files match a fresh read of its own bytes.
        EXPECT_EQ(withoutIds(doc->files), withoutIds(DiffDocument::read(doc->bytes)->files));
    }
}

} // namespace
