#pragma once

#include "FoldableRegion.h"
#include "Models/Language.h"

#include <QStringView>
#include <atomic>

// Fold detection as plain functions of the text. Lines are counted at every line
// break of the text (CR LF counts once), the same lines the editor shows.
// Every region found spans at least three lines, so something lies between its ends.
namespace FoldDetectors {

// Each detector looks at `stop` (when given) now and then, and once it is set gives up and
// returns what it found so far.

// Curly braces outside double-quoted strings and "//" comments. Regions come in the
// order their closing brace is met (inner before outer).
FoldableRegions detectBraces(QStringView text, const std::atomic_bool* stop = nullptr);

// Blocks of lines indented deeper than the line before them (blank lines ignored).
FoldableRegions detectIndent(QStringView text, const std::atomic_bool* stop = nullptr);

// Matching XML / HTML opening and closing tags (case-sensitive names).
FoldableRegions detectTags(QStringView text, const std::atomic_bool* stop = nullptr);

// The detector for `language` (tags for XML and HTML, indentation for Python,
// braces for everything else), its regions sorted stably by start line.
FoldableRegions detect(QStringView text, Language language, const std::atomic_bool* stop = nullptr);

} // namespace FoldDetectors
