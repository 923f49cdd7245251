// The viewer's pure layout: word-mark pairing, side-by-side rows, texts, the row list,
// and how a diff's bytes are read (caps, encodings, combined diffs).
#include "Features/SourceControl/DiffRows.h"
#include "Features/SourceControl/DiffParser.h"
#include "Features/SourceControl/DiffSource.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Kind = DiffLineKind;
using WordDiff::SegmentKind;

// A hunk from body lines written with their markers ("-a", "+b", " c", "\\ x").
DiffHunk hunk(const QStringList& body) {
    const QString text = QStringLiteral("@@ -1,9 +1,9 @@\n") + body.join(u'\n') + u'\n';
    return DiffParser::parse(text).at(0).hunks.at(0);
}

// The texts of a side-by-side row list as "old|new" ("_" for a blank cell), "*" marking pairs.
QStringList shape(const DiffHunk& h) {
    QStringList out;
    for (const SideBySideHunkLines::Row& r : SideBySideHunkLines::rows(h))
        out << (r.old ? r.old->text : "_") + "|" + (r.new_ ? r.new_->text : "_") + (r.oldWord ? "*" : "");
    return out;
}

TEST(DiffRows, unifiedPairsOnlyARemovedLineDirectlyFollowedByAnAddedOne) {
    struct Case {
        const char* name;
        QStringList body;
        QList<int> paired; // positions (the header is 0)
    };
    const Case cases[] = {
        {"one pair", {"-foo bar", "+foo baz"}, {1}},
        {"two removed then two added: only the inner pair", {"-a", "-b", "+c", "+d"}, {2}},
        {"interleaved", {"-a", "+b", "-c", "+d"}, {1, 3}},
        {"added before removed", {"+a", "-b"}, {}},
        {"a context line between", {"-a", " x", "+b"}, {}},
        {"only added", {"+a", "+b"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnifiedHunkLines::pairedPositions(hunk(c.body)), c.paired) << c.name;

    const DiffHunk h = hunk({"-foo bar", "+foo baz"});
    const QHash<int, UnifiedHunkLines::WordPair> map = UnifiedHunkLines::wordDiffMap(h);
    const QList<WordDiff::Segment> old = {
        {SegmentKind::same, "foo"}, {SegmentKind::same, " "}, {SegmentKind::removed, "bar"}};
    const QList<WordDiff::Segment> added = {
        {SegmentKind::same, "foo"}, {SegmentKind::same, " "}, {SegmentKind::added, "baz"}};
    EXPECT_EQ(map.value(1), (UnifiedHunkLines::WordPair{old, std::nullopt}));
    EXPECT_EQ(map.value(2), (UnifiedHunkLines::WordPair{std::nullopt, added}));
    EXPECT_EQ(UnifiedHunkLines::segments(map, h, 1), old);
    EXPECT_EQ(UnifiedHunkLines::segments(map, h, 2), added);
    EXPECT_EQ(UnifiedHunkLines::segments(map, h, 0), std::nullopt);
}

TEST(DiffRows, sideBySideRunsEndOnlyAtContextOrTheEnd) {
    struct Case {
        const char* name;
        QStringList body;
        QStringList rows;
    };
    const Case cases[] = {
        {"one pair", {"-a", "+b"}, {"a|b*"}},
        {"two and two", {"-a", "-b", "+c", "+d"}, {"a|c*", "b|d*"}},
        {"interleaved pairs by order in the run", {"-a", "+b", "-c", "+d"}, {"a|b*", "c|d*"}},
        {"more removed", {"-a", "-b", "+c"}, {"a|c*", "b|_"}},
        {"only added", {"+a", "+b"}, {"_|a", "_|b"}},
        {"context flushes and stands on both sides", {"-a", " x", "+b"}, {"a|_", "x|x", "_|b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shape(hunk(c.body)), c.rows) << c.name;

    // "\ No newline at end of file" stands once, in the column of the file that lacks the
    // final line break, below that file's last line; it ends no run of changes.
    const QString nl = QStringLiteral("\\ No newline at end of file");
    const Case markers[] = {
        {"old side only", {"-a", nl, "+b"}, {"a|b*", nl + "|_"}},
        {"new side only", {"-a", "+b", nl}, {"a|b*", "_|" + nl}},
        {"both sides: one row", {"-a", nl, "+b", nl}, {"a|b*", nl + "|" + nl}},
        {"a context line ends both files", {" a", nl}, {"a|a", nl + "|" + nl}},
        {"below the old side's last line", {"-x", "-a", nl, "+y"}, {"x|y*", "a|_", nl + "|_"}},
        {"beside more new lines", {"-a", nl, "+b", "+c"}, {"a|b*", nl + "|c"}},
    };
    for (const Case& c : markers)
        EXPECT_EQ(shape(hunk(c.body)), c.rows) << c.name;

    // A hunk of only its header: no rows.
    EXPECT_TRUE(
        SideBySideHunkLines::rows(DiffParser::parse(QStringLiteral("@@ -1 +1 @@\n"))[0].hunks[0]).isEmpty());

    // A context line keeps both numbers; flushBuffers empties both buffers.
    const QList<SideBySideHunkLines::Row> rows = SideBySideHunkLines::rows(hunk({" x"}));
    EXPECT_EQ(rows[0].old->oldLineNumber, 1);
    EXPECT_EQ(rows[0].new_->newLineNumber, 1);
    QList<SideBySideHunkLines::PositionRow> out;
    QList<int> removed = {1, 2};
    QList<int> added = {3};
    int oldMarker = 4;
    int newMarker = -1;
    SideBySideHunkLines::flushBuffers(out, removed, added, oldMarker, newMarker);
    EXPECT_EQ(out, (QList<SideBySideHunkLines::PositionRow>{{1, 3, true}, {2, -1, false}, {4, -1, false}}));
    EXPECT_TRUE(removed.isEmpty() && added.isEmpty());
    EXPECT_EQ(oldMarker, -1);
}

// The diff of a renamed or copied file asks git for its source too, from the side shown.
TEST(DiffSource, theSourceOfARenameOrCopyOnTheSideShown) {
    auto entry = [](const QString& path, std::optional<GitFileChange> staged,
                    std::optional<GitFileChange> unstaged, std::optional<QString> original) {
        GitFileStatus status;
        status.path = path;
        status.pathBytes = path.toUtf8();
        status.staged = staged;
        status.unstaged = unstaged;
        status.originalPath = original;
        return status;
    };
    const QList<GitFileStatus> status = {
        entry("plain.txt", GitFileChange::modified, std::nullopt, std::nullopt),
        entry("moved.txt", GitFileChange::renamed, GitFileChange::modified, QString("was.txt")),
        entry("copy.txt", GitFileChange::copied, std::nullopt, QString("source.txt")),
        entry("ita.txt", std::nullopt, GitFileChange::renamed, QString("before.txt")),
        entry("odd.txt", GitFileChange::renamed, std::nullopt, u"caf\uFFFD.txt"_qs),
    };
    const struct {
        QString path;
        bool staged;
        std::optional<QString> source;
    } cases[] = {
        {"plain.txt", true, std::nullopt},
        {"moved.txt", true, "was.txt"},
        {"moved.txt", false, std::nullopt},
        {"copy.txt", true, "source.txt"},
        {"ita.txt", false, "before.txt"},
        {"ita.txt", true, std::nullopt},
        {"missing.txt", true, std::nullopt},
        {"odd.txt", true, std::nullopt}, // not UTF-8: may name another file
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiffSource::renameSource(status, c.path, c.staged), c.source)
            << c.path.toStdString() << (c.staged ? " staged" : " working");
}

TEST(DiffRows, summaryAndCountTexts) {
    // A file block names a renamed or copied file's source before its path.
    const struct {
        const char* text;
        QString title;
    } titles[] = {
        {"diff --git a/a.txt b/a.txt\n--- a/a.txt\n+++ b/a.txt\n@@ -1 +1 @@\n-a\n+b\n", "a.txt"},
        {"diff --git a/old.txt b/new.txt\nsimilarity index 90%\nrename from old.txt\nrename to new.txt\n",
         u"old.txt \u2192 new.txt"_qs},
        {"diff --git a/x b/\"y \\303\\244\"\ncopy from x\ncopy to \"y \\303\\244\"\n",
         u"x \u2192 y \u00E4"_qs},
        {"@@ -1 +1 @@\n-a\n+b\n", "(diff)"},
    };
    for (const auto& t : titles) {
        const QList<DiffFile> files = DiffParser::parse(QString::fromUtf8(t.text));
        ASSERT_EQ(files.size(), 1) << t.text;
        EXPECT_EQ(DiffText::fileTitle(files[0]), t.title) << t.text;
    }

    EXPECT_EQ(DiffText::filesSummary(0, 0, 0), "");
    EXPECT_EQ(DiffText::filesSummary(1, 3, 1), QString::fromUtf8("1 file   +3 \xE2\x88\x92"
                                                                 "1"));
    EXPECT_EQ(DiffText::filesSummary(2, 0, 12), QString::fromUtf8("2 files   +0 \xE2\x88\x92"
                                                                  "12"));
    EXPECT_EQ(DiffText::hunkCount(1), "1 hunk");
    EXPECT_EQ(DiffText::hunkCount(0), "0 hunks");
    EXPECT_EQ(DiffText::hunkCount(3), "3 hunks");
    EXPECT_EQ(DiffText::displayColumns(u"a\tb"), 5);
    EXPECT_EQ(DiffText::displayColumns(QString::fromUtf8("\xE6\xBC\xA2x")),
              3); // a wide character counts twice
}

const char* const twoFiles = "diff --git a/a.txt b/a.txt\n"
                             "--- a/a.txt\n"
                             "+++ b/a.txt\n"
                             "@@ -1,2 +1,2 @@\n"
                             " keep\n"
                             "-old\n"
                             "+new\n"
                             "@@ -9 +9 @@\n"
                             "-x\n"
                             "+y\n"
                             "diff --git a/pic.png b/pic.png\n"
                             "index 1111111..2222222 100644\n"
                             "Binary files a/pic.png and b/pic.png differ\n";

QStringList kinds(const DiffRowList& list) {
    static const QHash<DiffRowKind, QString> names = {
        {DiffRowKind::note, "note"},   {DiffRowKind::raw, "raw"},   {DiffRowKind::fileHeader, "file"},
        {DiffRowKind::hunkBar, "bar"}, {DiffRowKind::line, "line"}, {DiffRowKind::pair, "pair"},
        {DiffRowKind::fileEnd, "end"},
    };
    QStringList out;
    for (const DiffRow& r : list.rows)
        out << names.value(r.kind);
    return out;
}

TEST(DiffRows, rowListFollowsModeAndCollapsedHunks) {
    const auto doc = DiffDocument::read(twoFiles);
    ASSERT_EQ(doc->files.size(), 2);
    DiffRowList rows = DiffRows::build(*doc, DiffViewMode::unified, {});
    // The binary file is its header ("0 hunks") and nothing below it.
    EXPECT_EQ(kinds(rows), (QStringList{"file", "bar", "line", "line", "line", "bar", "line", "line", "end",
                                        "file", "end"}));
    EXPECT_TRUE(rows.notes.isEmpty());
    // The unified "-old" row (position 2) is paired with "+new" (position 3).
    EXPECT_EQ(rows.rows[3], (DiffRow{DiffRowKind::line, 0, 0, 2, 3, true, -1}));

    rows = DiffRows::build(*doc, DiffViewMode::sideBySide, {});
    EXPECT_EQ(kinds(rows), (QStringList{"file", "bar", "pair", "pair", "bar", "pair", "end", "file", "end"}));

    const QSet<QUuid> collapsed = {doc->files[0].hunks[0].id};
    for (DiffViewMode mode : {DiffViewMode::unified, DiffViewMode::sideBySide}) {
        rows = DiffRows::build(*doc, mode, collapsed);
        EXPECT_EQ(kinds(rows).mid(0, 3), (QStringList{"file", "bar", "bar"}))
            << diffViewModeTitle(mode).toStdString();
    }
    EXPECT_EQ(DiffText::filesSummary(int(doc->files.size()), doc->added, doc->removed),
              QString::fromUtf8("2 files   +2 \xE2\x88\x92"
                                "2"));
}

TEST(DiffDocument, readsBytesAsTheyAreAndSaysWhatMayBeApplied) {
    EXPECT_TRUE(DiffRows::build(*DiffDocument::read({}), DiffViewMode::unified, {}).rows.isEmpty());

    // Text without a file section is shown raw, line by line.
    auto doc = DiffDocument::read("commit 123\nAuthor: x\n\n    message\n");
    EXPECT_TRUE(doc->showsRaw());
    EXPECT_EQ(doc->rawLines, (QStringList{"commit 123", "Author: x", "", "    message"}));

    // Not UTF-8: U+FFFD on screen, a note, and no hunk may be applied.
    doc = DiffDocument::read(
        "diff --git a/l.txt b/l.txt\n--- a/l.txt\n+++ b/l.txt\n@@ -1 +1 @@\n-caf\xE9\n+cafe\n");
    EXPECT_FALSE(doc->validUtf8);
    EXPECT_EQ(doc->files[0].hunks[0].lines[1].text, QString::fromUtf8("caf\xEF\xBF\xBD"));
    EXPECT_FALSE(doc->canApply(0, 0));
    EXPECT_EQ(DiffRows::build(*doc, DiffViewMode::unified, {}).notes.first(), DiffRows::notUtf8Note);

    // A combined diff is shown raw, without hunks.
    doc = DiffDocument::read(
        "diff --cc f.txt\nindex 1,2..3\n--- a/f.txt\n+++ b/f.txt\n@@@ -1,1 -1,1 +1,5 @@@\n++<<<<<<< HEAD\n");
    EXPECT_TRUE(doc->combined);
    EXPECT_TRUE(doc->showsRaw());
    EXPECT_TRUE(doc->files.isEmpty());

    // UTF-8 with CR LF: the patch encodes back to the very bytes git printed.
    const QByteArray crlf =
        "diff --git a/w.txt b/w.txt\n--- a/w.txt\n+++ b/w.txt\n@@ -1 +1 @@\n-\xC3\xA4\r\n+\xC3\xB6\r\n"
        "\\ No newline at end of file\n";
    doc = DiffDocument::read(crlf);
    EXPECT_TRUE(doc->canApply(0, 0));
    EXPECT_EQ(doc->files[0].patch(0)->toUtf8(), crlf);
}

TEST(DiffDocument, aDiffOverTheCapIsCutAtAHunkBoundary) {
    // Two hunks of 4 lines each after a 3-line file header: 11 lines.
    const QByteArray text = "diff --git a/f b/f\n--- a/f\n+++ b/f\n"
                            "@@ -1,3 +1,3 @@\n a\n-b\n+B\n"
                            "@@ -9,3 +9,3 @@\n c\n-d\n+D\n";
    auto doc = DiffDocument::read(text, 11);
    EXPECT_FALSE(doc->isCapped());
    doc = DiffDocument::read(text, 9);
    EXPECT_TRUE(doc->isCapped());
    EXPECT_EQ(doc->shownLines, 7);
    EXPECT_EQ(doc->totalLines, 11);
    ASSERT_EQ(doc->files[0].hunks.size(), 1);
    EXPECT_TRUE(doc->canApply(0, 0));
    const DiffRowList rows = DiffRows::build(*doc, DiffViewMode::unified, {});
    EXPECT_EQ(rows.notes.last(), "Diff too large: showing 7 of 11 lines.");

    // Not even the first hunk fits: the part that does is shown, without an action.
    doc = DiffDocument::read(text, 5);
    EXPECT_EQ(doc->shownLines, 5);
    ASSERT_EQ(doc->files[0].hunks.size(), 1);
    EXPECT_EQ(doc->files[0].hunks[0].lines.size(), 2);
    EXPECT_FALSE(doc->canApply(0, 0));
}

} // namespace
