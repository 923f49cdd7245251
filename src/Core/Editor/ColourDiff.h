#pragma once

#include "Core/Syntax/HighlightSpan.h"

// Where two colourings of a text differ, given that the text changed in between: the spans
// before the first change keep their places and those after the last change move by the
// change in length. Lets a whole-text colouring touch only the lines whose colours moved.
namespace ColourDiff {

struct Range {
    qsizetype from = 0;
    qsizetype to = 0; // exclusive; from >= to means nothing differs
    bool isEmpty() const { return from >= to; }
    friend bool operator==(const Range&, const Range&) = default;
};

// The range, in positions of the new text, outside which `after` equals `before`.
Range changedRange(const HighlightSpans& before, qsizetype oldLength, const HighlightSpans& after,
                   qsizetype newLength);

} // namespace ColourDiff
