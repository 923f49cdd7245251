#pragma once

#include "TextFormat.h"

#include <QStringView>
#include <algorithm>
#include <optional>

// What the status bar counts in a text. Line breaks are U+000A to U+000D, U+0085, U+2028 and
// U+2029, and a CR LF pair is one break.
namespace TextStatistics {

// Pieces between line breaks, empty ones included: an empty text has one line.
qsizetype lineCount(QStringView text);
// Code units are looked at in runs of this many.
inline constexpr qsizetype lineFeedRun = 32;
// From `from` on, whole runs in which no unit but LF can be a line break (none is CR, VT, FF,
// or at or above U+0085): returns where the first run that may hold another break starts (or
// the text ends), and adds the LFs passed to *lineFeeds.
qsizetype skipLineFeedRuns(QStringView text, qsizetype from, qsizetype* lineFeeds);
// Calls `visit(i)` for each unit of `text` in the runs skipLineFeedRuns does not pass over, in
// order; `visit` returns the index to go on from (past i; past a pair it took whole), or -1 to
// stop. The LFs of the runs passed over are added to *lineFeeds. False when `visit` stopped.
// A loop that finds line breaks one unit at a time steps over most text with it.
template <typename Visit> bool visitUnitsNearBreaks(QStringView text, qsizetype* lineFeeds, Visit visit) {
    for (qsizetype i = 0; i < text.size();) {
        i = skipLineFeedRuns(text, i, lineFeeds);
        // One run a unit at a time (a CR LF pair may reach past it).
        const qsizetype end = std::min(text.size(), i + lineFeedRun);
        while (i < end) {
            const qsizetype next = visit(i);
            if (next < 0)
                return false;
            i = next;
        }
    }
    return true;
}
// Line breaks in `text`; a CR at the very end counts as one even though an LF may follow
// outside the view, so callers that split a text must not split a CR LF pair.
qsizetype lineBreakCount(QStringView text);
// User-perceived characters (extended grapheme clusters).
qsizetype characterCount(QStringView text);
// Runs of characters between whitespace characters (a character is whitespace when its
// first code point is, so a combining mark on a space stays part of that space).
qsizetype wordCount(QStringView text);

struct CharactersAndWords {
    qsizetype characters = 0;
    qsizetype words = 0;
};
// Both counts in one pass over the text.
CharactersAndWords charactersAndWords(QStringView text);

// The kind of the first line break, when it is one the line-ending menu offers.
std::optional<LineEnding> firstLineEnding(QStringView text);

} // namespace TextStatistics
