#include "Features/SourceControl/DiffParser.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Kind = DiffLineKind;

DiffLine line(Kind kind, const QString& text, std::optional<int> oldNumber = {},
              std::optional<int> newNumber = {}) {
    return DiffLine{kind, text, oldNumber, newNumber};
}

const char* const twoFileDiff = "diff --git a/src/a.c b/src/a.c\n"
                                "index 1111111..2222222 100644\n"
                                "--- a/src/a.c\n"
                                "+++ b/src/a.c\n"
                                "@@ -1,3 +1,3 @@ int main()\n"
                                " one\n"
                                "-two\n"
                                "+TWO\n"
                                " three\n"
                                "@@ -10,2 +10,3 @@\n"
                                " ten\n"
                                "+ten and a half\n"
                                " eleven\n"
                                "diff --git a/new.txt b/new.txt\n"
                                "new file mode 100644\n"
                                "index 0000000..3333333\n"
                                "--- /dev/null\n"
                                "+++ b/new.txt\n"
                                "@@ -0,0 +1 @@\n"
                                "+only line\n"
                                "\\ No newline at end of file\n";

TEST(DiffParser, readsFilesHunksAndLineNumbers) {
    const QList<DiffFile> files = DiffParser::parse(QString::fromUtf8(twoFileDiff));
    ASSERT_EQ(files.size(), 2);

    const DiffFile& a = files[0];
    EXPECT_EQ(a.path, "src/a.c");
    ASSERT_EQ(a.preamble.size(), 4);
    for (const DiffLine& l : a.preamble)
        EXPECT_EQ(l.kind, Kind::fileHeader);
    ASSERT_EQ(a.hunks.size(), 2);
    const DiffHunk& h = a.hunks[0];
    EXPECT_EQ(h.header, "@@ -1,3 +1,3 @@ int main()");
    EXPECT_EQ((std::array{h.oldStart, h.oldCount, h.newStart, h.newCount}), (std::array{1, 3, 1, 3}));
    const QList<DiffLine> expected = {
        line(Kind::hunkHeader, "@@ -1,3 +1,3 @@ int main()"),
        line(Kind::context, "one", 1, 1),
        line(Kind::removed, "two", 2, std::nullopt),
        line(Kind::added, "TWO", std::nullopt, 2),
        line(Kind::context, "three", 3, 3),
    };
    EXPECT_EQ(h.lines, expected);
    EXPECT_EQ(a.hunks[1].lines.last(), line(Kind::context, "eleven", 11, 12));

    const DiffFile& b = files[1];
    EXPECT_EQ(b.path, "new.txt");
    ASSERT_EQ(b.hunks.size(), 1);
    EXPECT_EQ(b.hunks[0].lines.last(), line(Kind::noNewline, "\\ No newline at end of file"));
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.hunks[0].id, a.hunks[1].id);
}

TEST(DiffParser, mendHeaderLookalikeLinesStayInTheirHunk) {
    // A removed SQL comment "-- x" and an added "++ y" line; the header's counts say
    // they belong to the hunk.
    const QString text = "diff --git a/q.sql b/q.sql\n"
                         "--- a/q.sql\n"
                         "+++ b/q.sql\n"
                         "@@ -1,3 +1,3 @@\n"
                         "--- old comment\n"
                         "+++ new comment\n"
                         " select 1;\n"
                         "-end\n"
                         "+END\n";
    const QList<DiffFile> files = DiffParser::parse(text);
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(files[0].preamble.size(), 3);
    ASSERT_EQ(files[0].hunks.size(), 1);
    const QList<DiffLine>& lines = files[0].hunks[0].lines;
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], line(Kind::removed, "-- old comment", 1, std::nullopt));
    EXPECT_EQ(lines[2], line(Kind::added, "++ new comment", std::nullopt, 1));
    EXPECT_EQ(lines[3], line(Kind::context, "select 1;", 2, 2));
    EXPECT_EQ(lines[4], line(Kind::removed, "end", 3, std::nullopt));
    EXPECT_EQ(lines[5], line(Kind::added, "END", std::nullopt, 3));
}

// The empty text after git's final line break is no line of the hunk: a patch cut from it
// would carry a context line the file does not have.
TEST(DiffParser, mendNoContextLineAfterTheFinalBreak) {
    const QList<DiffFile> files =
        DiffParser::parse(QStringLiteral("diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1 +1 @@\n-a\n+b\n"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].hunks[0].lines.size(), 3);
    EXPECT_EQ(files[0].patch(0), "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1 +1 @@\n-a\n+b\n");
}

TEST(DiffParser, edgeCasesOfTheLineRules) {
    EXPECT_TRUE(DiffParser::parse(QString()).isEmpty());

    // Hunks without a "diff --git" line: one file, no path, no preamble.
    QList<DiffFile> files = DiffParser::parse(QStringLiteral("@@ -1 +1 @@\n-a\n+b\n"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].path, "");
    EXPECT_TRUE(files[0].preamble.isEmpty());

    // An empty line in a hunk is context; a line without a marker keeps its whole text;
    // a carriage return stays part of the line.
    files = DiffParser::parse(QStringLiteral("@@ -1,3 +1,3 @@\n\nplain\n x\r\n"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].hunks[0].lines[1], line(Kind::context, "", 1, 1));
    EXPECT_EQ(files[0].hunks[0].lines[2], line(Kind::context, "plain", 2, 2));
    EXPECT_EQ(files[0].hunks[0].lines[3], line(Kind::context, "x\r", 3, 3));

    // Lines before the first "@@" and between a header and a hunk are dropped.
    files = DiffParser::parse(
        QStringLiteral("commit abc\nAuthor: x\n\ndiff --git a/f b/f\njunk\n@@ -1 +1 @@\n-a\n+b\n"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].preamble.size(), 1);
    EXPECT_EQ(files[0].hunks[0].lines.size(), 3);

    // Once the counts are used up, a "--- " line is a file header again and closes the hunk.
    files = DiffParser::parse(QStringLiteral("@@ -1 +1 @@\n-a\n+b\n--- a/x\n-dropped\n"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].hunks.size(), 1);
    EXPECT_EQ(files[0].preamble.size(), 1);

    // A header without a closing "@@" numbers its lines from 0.
    files = DiffParser::parse(QStringLiteral("@@ -5,2 +5,2\n x\n"));
    EXPECT_EQ(files[0].hunks[0].lines[1], line(Kind::context, "x", 0, 0));
}

TEST(DiffParser, mendQuotedUnicodeAndSpacedPathsReadRight) {
    struct Case {
        const char* diffLine;
        const char* path;
    };
    const Case cases[] = {
        {"diff --git a/x.txt b/x.txt", "x.txt"},
        {"diff --git a/old name.txt b/new name.txt", "new name.txt"},
        {"diff --git a/dir b/f b/dir b/f", "dir b/f"},
        {"diff --git \"a/\\303\\244 b.txt\" \"b/\\303\\244 b.txt\"", "\xC3\xA4 b.txt"},
        {"diff --git a/plain \"b/tab\\there\"", "tab\there"},
        {"diff --git nothing", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiffParser::pathFromDiffLine(QString::fromUtf8(c.diffLine)), QString::fromUtf8(c.path))
            << c.diffLine;

    // "+++ b/" names the file with or without a "diff --git" line; "/dev/null" does not.
    QList<DiffFile> files = DiffParser::parse(QStringLiteral("--- a/x\n+++ b/y\n@@ -1 +1 @@\n-a\n+b\n"));
    EXPECT_EQ(files[0].path, "y");
    files = DiffParser::parse(QStringLiteral("diff --git a/x b/x\n--- a/x\n+++ b/y\n"));
    EXPECT_EQ(files[0].path, "y");
    files = DiffParser::parse(QStringLiteral("diff --git a/gone b/gone\n--- a/gone\n+++ /dev/null\n"));
    EXPECT_EQ(files[0].path, "gone");

    // A renamed or copied file is named by "rename to" / "copy to", even when the old path
    // holds " b/" and the "diff --git" line splits wrongly; "+++ b/" ends before git's tab.
    struct Named {
        const char* text;
        const char* path;
    };
    const Named named[] = {
        {"diff --git a/Plan b/notes.txt b/notes.txt\nsimilarity index 100%\nrename from Plan b/notes.txt\n"
         "rename to notes.txt\n",
         "notes.txt"},
        {"diff --git a/x b/y b/z\ncopy from x b/y\ncopy to \"z\\tq\"\n", "z\tq"},
        {"diff --git a/s p b/s p\n--- a/s p\t\n+++ b/s p\t\n@@ -1 +1 @@\n-a\n+b\n", "s p"},
    };
    for (const Named& n : named)
        EXPECT_EQ(DiffParser::parse(QString::fromUtf8(n.text)).value(0).path, QString::fromUtf8(n.path))
            << n.text;
    EXPECT_EQ(DiffParser::unquotePath(u"\"q\\\"uote\\\\d\""), "q\"uote\\d");
    EXPECT_EQ(DiffParser::unquotePath(u"not quoted"), "not quoted");
}

TEST(DiffParser, hunkHeadersAndRanges) {
    struct Case {
        const char* header;
        DiffParser::HunkRange range;
    };
    const Case cases[] = {
        {"@@ -0,0 +1,3 @@", {0, 0, 1, 3}}, {"@@ -7 +8 @@ fn()", {7, 1, 8, 1}},
        {"@@ -1,x +2,3 @@", {1, 1, 2, 3}}, {"@@ -1,2 +3,4", {0, 0, 0, 0}},
        {"@@  \t-4,5\t @@", {4, 5, 0, 1}}, {"@@ -1,2 -9,9 +3,4 @@", {9, 9, 3, 4}},
        {"@@ @@", {0, 1, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiffParser::parseHunkHeader(QString::fromUtf8(c.header)), c.range) << c.header;
    EXPECT_EQ(DiffParser::parseRange(u""), std::make_pair(0, 1));
    EXPECT_EQ(DiffParser::parseRange(u",,5,,6,7"), std::make_pair(5, 6));
}

TEST(DiffParser, hugeLineNumbersDoNotOverflow) {
    const QList<DiffFile> files =
        DiffParser::parse(QStringLiteral("@@ -2147483647,3 +2147483647,3 @@\n a\n b\n c\n"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].hunks[0].lines[3].oldLineNumber, 2147483647);
}

TEST(DiffPatch, cutsOneHunkWithTheFilesHeaders) {
    const QList<DiffFile> files = DiffParser::parse(QString::fromUtf8(twoFileDiff));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].patch(1), "diff --git a/src/a.c b/src/a.c\n"
                                 "index 1111111..2222222 100644\n"
                                 "--- a/src/a.c\n"
                                 "+++ b/src/a.c\n"
                                 "@@ -10,2 +10,3 @@\n"
                                 " ten\n"
                                 "+ten and a half\n"
                                 " eleven\n");
    // New files keep their mode line; the no-newline marker is written once.
    EXPECT_EQ(files[1].patch(0), "diff --git a/new.txt b/new.txt\n"
                                 "new file mode 100644\n"
                                 "index 0000000..3333333\n"
                                 "--- /dev/null\n"
                                 "+++ b/new.txt\n"
                                 "@@ -0,0 +1 @@\n"
                                 "+only line\n"
                                 "\\ No newline at end of file\n");
    EXPECT_EQ(files[0].patch(-1), std::nullopt);
    EXPECT_EQ(files[0].patch(2), std::nullopt);

    // Mode and similarity lines are left out.
    const QList<DiffFile> renamed = DiffParser::parse(
        QStringLiteral("diff --git a/o b/n\nold mode 100644\nnew mode 100755\nsimilarity index 90%\n"
                       "rename from o\nrename to n\n@@ -1 +1 @@\n-a\n+b\n"));
    EXPECT_EQ(renamed[0].patch(0), "diff --git a/o b/n\nrename from o\nrename to n\n@@ -1 +1 @@\n-a\n+b\n");

    // Without a "diff --git" line the headers are made from the path.
    const QList<DiffFile> bare =
        DiffParser::parse(QStringLiteral("--- a/p q\n+++ b/p q\n@@ -1 +1 @@\n-a\n+b\n"));
    EXPECT_EQ(bare[0].patch(0), "diff --git a/p q b/p q\n--- a/p q\n+++ b/p q\n@@ -1 +1 @@\n-a\n+b\n");
}

} // namespace
