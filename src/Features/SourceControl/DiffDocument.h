#pragma once

#include "DiffModel.h"
#include "DiffParser.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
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
    // False while git's output is still being read: the document holds the lines read so
    // far, and no hunk may be applied yet (the last one may not be whole).
    bool complete = true;
    // The same for every document read from one output, complete or not; 0 for none.
    quint64 stream = 0;

    bool isEmpty() const { return bytes.isEmpty(); }
    bool isCapped() const { return shownLines < totalLines; }
    bool showsRaw() const { return !isEmpty() && (combined || files.isEmpty()); }
    // Whether a hunk may carry an action: its patch must be exactly what git printed.
    bool canApply(int fileIndex, int hunkIndex) const;
    // Whether it may, as far as the lines read so far tell (the same once complete).
    bool canApplyOnceRead(int fileIndex, int hunkIndex) const;

    static std::shared_ptr<const DiffDocument> read(const QByteArray& bytes,
                                                    qsizetype lineCap = defaultLineCap);
};

// Reads a diff while it arrives: bytes are appended as git prints them, lines are read
// in steps of a chosen size, and what has been read can be shown at any time. The first
// page of a long diff can so be shown once its lines are read, not the whole diff.
class DiffDocumentBuilder {
public:
    explicit DiffDocumentBuilder(qsizetype lineCap = DiffDocument::defaultLineCap);

    void append(QByteArrayView bytes);
    // Reads up to `maxLines` of the whole lines appended and not yet read; returns how
    // many it read.
    qsizetype readLines(qsizetype maxLines);
    // Lines read so far (lines past the cap are counted, not read).
    qsizetype linesRead() const { return m_lines; }
    bool hasUnreadLine() const;
    // What has been read so far, as a document that is not complete.
    std::shared_ptr<const DiffDocument> snapshot() const;
    // Reads what is left (a last line without a line break included): the whole document.
    std::shared_ptr<const DiffDocument> finish();

private:
    void readLine(QStringView line);
    void countWidth(QStringView text);

    qsizetype m_cap;
    quint64 m_stream;
    QByteArray m_bytes;
    qsizetype m_pos = 0;        // bytes up to here are read
    qsizetype m_lines = 0;      // lines up to m_pos
    qsizetype m_shownBytes = 0; // bytes of the lines within the cap
    QStringDecoder m_decoder;
    DiffParser::Reader m_reader;
    bool m_combined = false;
    bool m_collectRaw = true;
    QStringList m_raw; // every line, while no file has begun (or the diff is combined)
    bool m_leadDone = false;
    QStringList m_lead; // the lines before the first file
    int m_added = 0;
    int m_removed = 0;
    int m_widest = 0;
    int m_rawWidest = 0;
    int m_leadWidest = 0;
    // The last hunk or file that begins at or before the cap, for cutting there.
    DiffParser::Reader::Mark m_boundary;
    qsizetype m_boundaryLine = 0;
    bool m_hunkBeforeBoundary = false;
    bool m_sawHunk = false;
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
// The title of a file block: its path, "(diff)" without one, and for a renamed or copied
// file the path it came from first ("old.txt → new.txt").
QString fileTitle(const DiffFile& file);
// "Diff too large: showing N of M lines."
QString tooLargeNote(qsizetype shown, qsizetype total);

} // namespace DiffText
