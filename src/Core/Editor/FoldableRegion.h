#pragma once

#include <QList>

// A range of lines that can be folded: the lines strictly between startLine and
// endLine (both 1-based) hide, the two boundary lines stay visible.
struct FoldableRegion {
    enum class FoldType { braces, indent, tag, comment, region };

    int id = 0; // order of finding within one detection run, not of start lines
    int startLine = 0;
    int endLine = 0;
    FoldType type = FoldType::braces;

    friend bool operator==(const FoldableRegion&, const FoldableRegion&) = default;
};

using FoldableRegions = QList<FoldableRegion>;
