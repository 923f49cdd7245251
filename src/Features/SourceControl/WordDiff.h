#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Word-level difference of two lines, for marking changed words inside a changed line.
namespace WordDiff {

enum class SegmentKind { same, removed, added };

struct Segment {
    SegmentKind kind = SegmentKind::same;
    QString text; // one token
    bool operator==(const Segment&) const = default;
};

struct Result {
    QList<Segment> oldSegments; // spell the old line
    QList<Segment> newSegments; // spell the new line
    bool operator==(const Result&) const = default;
};

// Above this many cells of the comparison table a pair of lines is not compared, so a
// pair of huge lines cannot stall the window or exhaust memory.
inline constexpr qint64 maxTableCells = 4'000'000;

// Segments of both lines. Lines too long to compare (see maxTableCells) give two empty
// lists: the pair is then shown without word highlighting.
Result diff(QStringView oldLine, QStringView newLine);

// Maximal runs of word characters (letters, numbers, "_") and maximal runs of all
// other characters, covering the whole line in order.
QStringList tokenize(QStringView line);

// The longest common subsequence of two token lists (ties step back in the old list).
QStringList longestCommonSubsequence(const QStringList& a, const QStringList& b);

} // namespace WordDiff
