#pragma once

#include "HighlightSpan.h"
#include "Models/Language.h"

#include <QStringView>
#include <atomic>
#include <functional>

// Syntax colouring as a pure function: text and language in, coloured runs out.
// No window, no document, no theme; safe to call from any thread.
//
// Each language has an ordered list of regular-expression rules; every match of
// a rule paints its whole range, and a later rule repaints what an earlier one
// painted. The result lists the runs that are not base text, sorted and never
// overlapping.
//
// Three ways to ask:
// - highlight(): the whole text. This is the exact answer; multi-line matches
//   (block comments, triple-quoted strings, strings that run over a line break)
//   are found wherever they are.
// - highlightLines() / highlightSlice(): best effort for part of the text, meant
//   for the lines a keystroke touched. The rules run over that part alone, so
//   the answer equals the whole-text answer for those lines whenever no match of
//   the whole text crosses the part's edges (the usual case: a line of code not
//   inside a block comment or long string). An editor colours the touched lines
//   this way at once and runs a whole-text pass soon after, which restores the
//   exact colours.
// - highlightPrefix(): exact, for the text up to a position.
namespace SyntaxColoring {

HighlightSpans highlight(QStringView text, Language language);

// As above, for work that a newer text can make pointless: once `stop` is set (from any
// thread) the colouring ends within a window of text and returns what it found so far, which
// the caller then throws away.
HighlightSpans highlight(QStringView text, Language language, const std::atomic_bool& stop);

// The same runs handed out in text order, a few at a time, as the text is
// coloured; nothing the size of the result is kept. For very long texts that go
// straight to output.
using SpanSink = std::function<void(const HighlightSpan* spans, qsizetype count)>;

// Where the rules search. The answer is the same either way.
enum class Threads {
    automatic,  // on the calling thread, helped by a pool of workers for long texts
    callerOnly, // always on the calling thread
    perRule,    // always helped by the pool of workers
};
void highlight(QStringView text, Language language, const SpanSink& sink,
               Threads threads = Threads::automatic, const std::atomic_bool* stop = nullptr);

// The runs of highlight() that lie before `end` (a run reaching past it is cut there),
// found with work that grows with `end`, not with the text: the rules see the whole text but
// stop searching once past `end`. Exact, unlike the two below.
HighlightSpans highlightPrefix(QStringView text, Language language, qsizetype end);

// The text between `from` and `to` (UTF-16 offsets) coloured on its own; spans
// are in offsets of the whole `text`. Out-of-range bounds are clamped.
HighlightSpans highlightSlice(QStringView text, Language language, qsizetype from, qsizetype to);

// Lines firstLine..lastLine (0-based, counted at every line break as
// TextUtilities counts them), their breaks excluded, coloured on their own.
HighlightSpans highlightLines(QStringView text, Language language, qsizetype firstLine, qsizetype lastLine);

} // namespace SyntaxColoring
