#pragma once

#include "DiffModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// A diff as git printed it, read once for display: the exact bytes (patches are cut from
// text that encodes back to them), the parsed files up to a line cap, and what decides
// whether hunks may be applied. Immutable once read, so it can be built on a worker
// thread and shared with the main thread.
struct DiffDocument {
    // Beyond this many lines a diff is cut (at a hunk boundary where one fits), so that a
    // whole-file rewrite of a huge file stays a bounded amount of work and memory.
    static constexpr qsizetype defaultLineCap = 500'000;

    QByteArray bytes;
    QList<DiffFile> files;
    // Text shown line by line as git printed it: the whole text when no file parses (or
    // the diff is combined), else what stands before the first file (a commit's author,
    // date and message).
    QStringList rawLines;
    // Invalid UTF-8 was replaced by U+FFFD, so cut patches would not match git's bytes.
    bool validUtf8 = true;
    // "diff --cc" / "diff --combined" (conflicts, merge commits): shown raw.
    bool combined = false;
    qsizetype totalLines = 0;
    qsizetype shownLines = 0;
    // The last hunk was cut inside (only when not even one whole hunk fits the cap).
    bool lastHunkCut = false;
    int added = 0;
    int removed = 0;
    // Widest line in characters with tabs expanded (wide characters count twice).
    int maxColumns = 0;

    bool isEmpty() const { return bytes.isEmpty(); }
    bool isCapped() const { return shownLines < totalLines; }
    bool showsRaw() const { return !isEmpty() && (combined || files.isEmpty()); }
    // Whether a hunk may carry an action: its patch must be exactly what git printed.
    bool canApply(int fileIndex, int hunkIndex) const;

    static std::shared_ptr<const DiffDocument> read(const QByteArray& bytes,
                                                    qsizetype lineCap = defaultLineCap);
};

namespace DiffText {

inline constexpr int tabWidth = 4;

// The number of characters a line takes on screen: tabs to the next multiple of tabWidth,
// East Asian wide characters and emoji as two.
int displayColumns(QStringView line);

// "1 file   +3 −1", "2 files   +0 −0"; empty for no file.
QString filesSummary(int files, int added, int removed);
// "1 hunk", "0 hunks".
QString hunkCount(int hunks);
// "Diff too large: showing N of M lines."
QString tooLargeNote(qsizetype shown, qsizetype total);

} // namespace DiffText
