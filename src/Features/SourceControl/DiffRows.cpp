/*
 * Turns a parsed diff document into the flat row list the viewer paints. DiffRows::build emits an
 * optional UTF-8 note and the raw lines. Then, for each file, it emits a file header, a hunk bar
 * per hunk followed by that hunk's line rows (unless its id is collapsed), and a file end, closing
 * with an optional size-cap note. Unified rows pair a removed line only with the added line right
 * after it, while side-by-side rows line up whole runs of removed and added lines. Rows hold only
 * indices into the document's files, hunks and lines and into `notes`, so they are valid only
 * against the document they were built from.
 */
#include "DiffRows.h"

QString diffViewModeTitle(DiffViewMode mode) {
    return mode == DiffViewMode::unified ? QStringLiteral("Unified") : QStringLiteral("Side-by-side");
}

namespace UnifiedHunkLines {

// Walks left to right and skips both lines of a pair, so a line joins at most one pair. Example:
// removed, removed, added, added gives [1]. Position 0 is followed by a removed line, position 1
// pairs with 2, and position 3 is then passed over.
QList<int> pairedPositions(const DiffHunk& hunk) {
    QList<int> positions;
    const qsizetype n = hunk.lines.size();
    for (qsizetype i = 0; i < n;) {
        if (hunk.lines[i].kind == DiffLineKind::removed && i + 1 < n &&
            hunk.lines[i + 1].kind == DiffLineKind::added) {
            positions.append(int(i));
            i += 2;
        } else {
            i += 1;
        }
    }
    return positions;
}

// Each pair gives two entries: the removed line keeps only old segments and the added line only
// new ones, which is why `segments` picks a field by the line's kind.
QHash<int, WordPair> wordDiffMap(const DiffHunk& hunk) {
    QHash<int, WordPair> map;
    for (int i : pairedPositions(hunk)) {
        WordDiff::Result r = WordDiff::diff(hunk.lines[i].text, hunk.lines[i + 1].text);
        map.insert(i, WordPair{std::move(r.oldSegments), std::nullopt});
        map.insert(i + 1, WordPair{std::nullopt, std::move(r.newSegments)});
    }
    return map;
}

std::optional<QList<WordDiff::Segment>> segments(const QHash<int, WordPair>& map, const DiffHunk& hunk,
                                                 int position) {
    const auto it = map.constFind(position);
    if (it == map.constEnd())
        return std::nullopt;
    // A removed line reads its entry's old segments; any other line with an entry (only added
    // lines get one) reads the new segments.
    return hunk.lines[position].kind == DiffLineKind::removed ? it->oldSegments : it->newSegments;
}

void appendRows(QList<DiffRow>& out, int file, int hunkIndex, const DiffHunk& hunk) {
    // Partners are linked both ways, so each line row can name the line it is word-marked against,
    // whichever of the two it is.
    QList<int> partner(hunk.lines.size(), -1);
    for (int i : pairedPositions(hunk)) {
        partner[i] = i + 1;
        partner[i + 1] = i;
    }
    for (int i = 0; i < hunk.lines.size(); ++i) {
        // The hunk header gets no row but keeps its position, so row positions stay indices into
        // `hunk.lines`.
        if (hunk.lines[i].kind != DiffLineKind::hunkHeader)
            out.append(DiffRow{DiffRowKind::line, file, hunkIndex, i, partner[i], partner[i] >= 0, -1});
    }
}

} // namespace UnifiedHunkLines

namespace SideBySideHunkLines {

void flushBuffers(QList<PositionRow>& out, QList<int>& removed, QList<int>& added, int& oldMarker,
                  int& newMarker) {
    // `m` is taken before the markers are appended, so a marker never counts toward the paired
    // rows. Example: removed [3,4], added [5], oldMarker 6 gives m = 1 and rows (3,5,paired),
    // (4,-1), (6,-1).
    const qsizetype m = std::min(removed.size(), added.size());
    if (oldMarker >= 0)
        removed.append(oldMarker);
    if (newMarker >= 0)
        added.append(newMarker);
    const qsizetype n = std::max(removed.size(), added.size());
    for (qsizetype k = 0; k < n; ++k)
        out.append(
            PositionRow{k < removed.size() ? removed[k] : -1, k < added.size() ? added[k] : -1, k < m});
    removed.clear();
    added.clear();
    // Buffers and markers are reset so the next run starts empty.
    oldMarker = newMarker = -1;
}

QList<PositionRow> rowPositions(const DiffHunk& hunk) {
    QList<PositionRow> out;
    QList<int> removed;
    QList<int> added;
    int oldMarker = -1;
    int newMarker = -1;
    for (int i = 0; i < hunk.lines.size(); ++i) {
        switch (hunk.lines[i].kind) {
        case DiffLineKind::context:
            // A context line ends any pending run of changes before it takes its own row, with the
            // same position in both columns.
            flushBuffers(out, removed, added, oldMarker, newMarker);
            out.append(PositionRow{i, i, false});
            break;
        case DiffLineKind::noNewline: {
            // The marker says the line before it ends its file: a removed line the old file,
            // an added line the new file, a context line both (one row across both columns).
            const DiffLineKind before = i > 0 ? hunk.lines[i - 1].kind : DiffLineKind::hunkHeader;
            int* marker = before == DiffLineKind::removed ? &oldMarker
                          : before == DiffLineKind::added ? &newMarker
                                                          : nullptr;
            if (marker && *marker >= 0) // a second marker on one side (not from git): keep both
                flushBuffers(out, removed, added, oldMarker, newMarker);
            if (marker) {
                *marker = i;
            } else {
                // A marker after context, a header, another marker or at position 0 ends the run
                // and spans both columns like a context line.
                flushBuffers(out, removed, added, oldMarker, newMarker);
                out.append(PositionRow{i, i, false});
            }
            break;
        }
        case DiffLineKind::removed:
            removed.append(i);
            break;
        case DiffLineKind::added:
            added.append(i);
            break;
        case DiffLineKind::hunkHeader:
        case DiffLineKind::fileHeader:
            break;
        }
    }
    // Flushes a run of changes that reaches the end of the hunk.
    flushBuffers(out, removed, added, oldMarker, newMarker);
    return out;
}

QList<Row> rows(const DiffHunk& hunk) {
    QList<Row> out;
    for (const PositionRow& p : rowPositions(hunk)) {
        Row row;
        if (p.old >= 0)
            row.old = hunk.lines[p.old];
        if (p.new_ >= 0)
            row.new_ = hunk.lines[p.new_];
        // A paired row always has both cells, because `paired` is set only for k < m in
        // flushBuffers.
        if (p.paired) {
            WordDiff::Result r = WordDiff::diff(row.old->text, row.new_->text);
            row.oldWord = std::move(r.oldSegments);
            row.newWord = std::move(r.newSegments);
        }
        out.append(std::move(row));
    }
    return out;
}

void appendRows(QList<DiffRow>& out, int file, int hunkIndex, const DiffHunk& hunk) {
    for (const PositionRow& p : rowPositions(hunk))
        out.append(DiffRow{DiffRowKind::pair, file, hunkIndex, p.old, p.new_, p.paired, -1});
}

} // namespace SideBySideHunkLines

namespace HunkBlock {

void appendRows(QList<DiffRow>& out, int file, int hunkIndex, const DiffHunk& hunk, DiffViewMode mode,
                bool collapsed) {
    // The bar is emitted even for a collapsed hunk, so the hunk stays visible and can be expanded
    // again.
    out.append(DiffRow{DiffRowKind::hunkBar, file, hunkIndex, -1, -1, false, -1});
    if (collapsed)
        return;
    if (mode == DiffViewMode::unified)
        UnifiedHunkLines::appendRows(out, file, hunkIndex, hunk);
    else
        SideBySideHunkLines::appendRows(out, file, hunkIndex, hunk);
}

} // namespace HunkBlock

namespace FileBlock {

void appendRows(DiffRowList& out, int fileIndex, const DiffFile& file, DiffViewMode mode,
                const QSet<QUuid>& collapsed) {
    out.rows.append(DiffRow{DiffRowKind::fileHeader, fileIndex, -1, -1, -1, false, -1});
    for (int h = 0; h < file.hunks.size(); ++h)
        HunkBlock::appendRows(out.rows, fileIndex, h, file.hunks[h], mode,
                              collapsed.contains(file.hunks[h].id));
    out.rows.append(DiffRow{DiffRowKind::fileEnd, fileIndex, -1, -1, -1, false, -1});
}

} // namespace FileBlock

namespace DiffRows {

namespace {
void appendNote(DiffRowList& out, const QString& text) {
    // The row's index is the notes count before the append, which is the position the text is
    // about to take.
    out.rows.append(DiffRow{DiffRowKind::note, -1, -1, -1, -1, false, int(out.notes.size())});
    out.notes.append(text);
}
} // namespace

DiffRowList build(const DiffDocument& doc, DiffViewMode mode, const QSet<QUuid>& collapsed) {
    DiffRowList out;
    // An empty document gives no rows and no notes.
    if (doc.isEmpty())
        return out;
    // The not-UTF-8 note appears only when files are laid out, not when the raw text is shown.
    if (!doc.validUtf8 && !doc.showsRaw())
        appendNote(out, notUtf8Note);
    // Raw lines stand before any file: all of a text that is no diff, or a commit's header.
    for (int i = 0; i < doc.rawLines.size(); ++i)
        out.rows.append(DiffRow{DiffRowKind::raw, -1, -1, -1, -1, false, i});
    // A document that shows raw text gets no file blocks; its raw lines are its whole content.
    if (!doc.showsRaw()) {
        for (int f = 0; f < doc.files.size(); ++f)
            FileBlock::appendRows(out, f, doc.files[f], mode, collapsed);
    }
    if (doc.isCapped())
        appendNote(out, DiffText::tooLargeNote(doc.shownLines, doc.totalLines));
    return out;
}

} // namespace DiffRows
