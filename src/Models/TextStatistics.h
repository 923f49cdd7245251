#pragma once

#include "TextFormat.h"

#include <QStringView>
#include <optional>

// What the status bar counts in a text. Line breaks are U+000A to U+000D, U+0085, U+2028 and
// U+2029, and a CR LF pair is one break.
namespace TextStatistics {

// Pieces between line breaks, empty ones included: an empty text has one line.
qsizetype lineCount(QStringView text);
// From `from` on, whole runs of 32 code units in which no unit but LF can be a line break
// (none is CR, VT, FF, or at or above U+0085): returns where the first run that may hold
// another break starts (or the text ends), and adds the LFs passed to *lineFeeds. A loop
// that finds line breaks one unit at a time steps over most text with it.
qsizetype skipLineFeedRuns(QStringView text, qsizetype from, qsizetype* lineFeeds);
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
