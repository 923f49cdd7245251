#pragma once

#include "DiffDocument.h"
#include "WordDiff.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>
#include <optional>

// How the diff viewer lays a diff out: a flat list of rows, a pure function of the
// document, the mode and the collapsed hunks. The viewer paints only the rows in view,
// so a long diff costs nothing until it is scrolled to.

enum class DiffViewMode { unified, sideBySide };

QString diffViewModeTitle(DiffViewMode mode); // "Unified", "Side-by-side"

enum class DiffRowKind {
    note,       // a line of explanation (text that is not UTF-8, the size cap)
    raw,        // one line of text that is no diff
    fileHeader, // icon, path, hunk count
    hunkBar,    // chevron, header, action
    line,       // unified: one line of a hunk
    pair,       // side by side: the old and the new line of one row
    fileEnd,    // the space between file blocks
};

struct DiffRow {
    DiffRowKind kind = DiffRowKind::line;
    int file = -1;
    int hunk = -1;
    // Positions in the hunk's `lines` (-1: none). `line` rows use `oldLine` for their
    // line and `newLine` for the line it is paired with for word marks.
    int oldLine = -1;
    int newLine = -1;
    bool paired = false; // word marks between oldLine and newLine
    int note = -1;       // note rows and raw rows: index into notes or raw lines

    bool operator==(const DiffRow&) const = default;
};

struct DiffRowList {
    QList<DiffRow> rows;
    QStringList notes;
};

namespace UnifiedHunkLines {

struct WordPair {
    std::optional<QList<WordDiff::Segment>> oldSegments;
    std::optional<QList<WordDiff::Segment>> newSegments;
    bool operator==(const WordPair&) const = default;
};

// Positions of removed lines directly followed by an added line (the added line is the
// next position): the only pairs that get word marks in the unified view.
QList<int> pairedPositions(const DiffHunk& hunk);
// Word marks by line position (the hunk header counts as position 0).
QHash<int, WordPair> wordDiffMap(const DiffHunk& hunk);
// The segments drawn for the line at `position`: none without an entry.
std::optional<QList<WordDiff::Segment>> segments(const QHash<int, WordPair>& map, const DiffHunk& hunk,
                                                 int position);
void appendRows(QList<DiffRow>& out, int file, int hunkIndex, const DiffHunk& hunk);

} // namespace UnifiedHunkLines

namespace SideBySideHunkLines {

struct Row {
    std::optional<DiffLine> old;
    std::optional<DiffLine> new_;
    std::optional<QList<WordDiff::Segment>> oldWord;
    std::optional<QList<WordDiff::Segment>> newWord;
    bool operator==(const Row&) const = default;
};

// Line positions of each row (-1 for a blank cell), with whether the row is a pair.
struct PositionRow {
    int old = -1;
    int new_ = -1;
    bool paired = false;
    bool operator==(const PositionRow&) const = default;
};

// Ends a run of changes: the n-th removed line beside the n-th added line, then the
// rest of either side beside blanks. A "\ No newline at end of file" marker belongs to
// the side whose last line it follows: `oldMarker` and `newMarker` (positions, -1 for
// none) stand below their side's last line, in that side's column only.
void flushBuffers(QList<PositionRow>& out, QList<int>& removed, QList<int>& added, int& oldMarker,
                  int& newMarker);
QList<PositionRow> rowPositions(const DiffHunk& hunk);
// The rows with their word marks.
QList<Row> rows(const DiffHunk& hunk);
void appendRows(QList<DiffRow>& out, int file, int hunkIndex, const DiffHunk& hunk);

} // namespace SideBySideHunkLines

namespace HunkBlock {
void appendRows(QList<DiffRow>& out, int file, int hunkIndex, const DiffHunk& hunk, DiffViewMode mode,
                bool collapsed);
}

namespace FileBlock {
void appendRows(DiffRowList& out, int fileIndex, const DiffFile& file, DiffViewMode mode,
                const QSet<QUuid>& collapsed);
} // namespace FileBlock

namespace DiffRows {

inline const QString notUtf8Note =
    QStringLiteral("Not UTF-8 text: stage or unstage this file whole from the list.");

DiffRowList build(const DiffDocument& doc, DiffViewMode mode, const QSet<QUuid>& collapsed);

} // namespace DiffRows
