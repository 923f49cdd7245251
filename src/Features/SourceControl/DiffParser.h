#pragma once

#include "DiffModel.h"

#include <QStringView>

// Reads git's unified-diff text into files, hunks and lines. Never fails: malformed
// input gives whatever the rules make of it.
namespace DiffParser {

struct HunkRange {
    int oldStart = 0;
    int oldCount = 0;
    int newStart = 0;
    int newCount = 0;
    bool operator==(const HunkRange&) const = default;
};

QList<DiffFile> parse(QStringView text);

// The same reading one line at a time, for a diff that is still arriving: what has been
// read so far can be looked at while more lines come. Files and hunks get their
// identities when they begin, so a hunk keeps its identity from one look to the next.
class Reader {
public:
    // Reads one line (without its line break). Returns the line added to the open hunk
    // (its header included), or none when the line went elsewhere or was dropped.
    const DiffLine* addLine(QStringView line);
    // The files read so far, the open file and hunk included as they stand.
    QList<DiffFile> snapshot() const;
    // The files, once the last line was read.
    QList<DiffFile> finish();

    // Where the reading stands, so that it can later be cut back to this point.
    struct Mark {
        qsizetype files = 0;    // files closed
        qsizetype preamble = 0; // of the open file
        qsizetype hunks = 0;    // closed hunks of the open file
        bool hunkOpen = false;
    };
    Mark mark() const;
    // The files as they would have been had the lines after `mark` never been read.
    QList<DiffFile> finishAt(const Mark& mark);
    // Whether a line has gone into a file yet.
    bool hasContent() const {
        return !m_files.isEmpty() || !m_preamble.isEmpty() || m_hunkOpen || !m_hunks.isEmpty();
    }

private:
    void addBodyLine(QStringView line);
    int takeOld();
    int takeNew();
    void addPreamble(QStringView line);
    void closeHunk();
    void closeFile();
    DiffHunk openHunk() const;

    QList<DiffFile> m_files;
    QUuid m_fileId;
    QString m_path;
    QList<DiffLine> m_preamble;
    QList<DiffHunk> m_hunks;
    bool m_hunkOpen = false;
    QUuid m_hunkId;
    QString m_header;
    HunkRange m_range;
    QList<DiffLine> m_lines;
    qint64 m_oldLine = 0;
    qint64 m_newLine = 0;
    // Lines the hunk header still promises on each side.
    qint64 m_oldLeft = 0;
    qint64 m_newLeft = 0;
};

// The four numbers of "@@ -a,b +c,d @@"; all 0 when the line lacks a closing "@@".
HunkRange parseHunkHeader(QStringView line);

// "start,count": start 0 and count 1 where a number is missing or unreadable.
std::pair<int, int> parseRange(QStringView text);

// The path a "diff --git " line names in the new tree ("" when it names none). Reads
// git's quoted form ("b/\303\244.txt") and paths that contain " b/".
QString pathFromDiffLine(QStringView line);

// Undoes git's C-style quoting of a path: "\"a\\tb\"" gives "a<TAB>b", octal escapes
// are UTF-8 bytes. Text that is not quoted comes back unchanged.
QString unquotePath(QStringView text);

} // namespace DiffParser
