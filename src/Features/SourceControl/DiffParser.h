#pragma once

#include "DiffModel.h"

#include <QStringView>

// Reads git's unified-diff text into files, hunks and lines. Never fails: malformed
// input gives whatever the rules make of it.
namespace DiffParser {

QList<DiffFile> parse(QStringView text);

struct HunkRange {
    int oldStart = 0;
    int oldCount = 0;
    int newStart = 0;
    int newCount = 0;
    bool operator==(const HunkRange&) const = default;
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
