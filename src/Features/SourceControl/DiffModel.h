#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// The value model of a unified diff as git prints it.
enum class DiffLineKind { context, added, removed, hunkHeader, fileHeader, noNewline };

struct DiffLine {
    DiffLineKind kind = DiffLineKind::context;
    // Without its marker for context, added and removed lines; the whole line otherwise.
    QString text;
    std::optional<int> oldLineNumber; // context and removed lines
    std::optional<int> newLineNumber; // context and added lines

    bool operator==(const DiffLine&) const = default;
};

struct DiffHunk {
    QUuid id;
    QString header; // the whole "@@ ... @@ context" line
    int oldStart = 0;
    int oldCount = 0;
    int newStart = 0;
    int newCount = 0;
    QList<DiffLine> lines; // the header line first, then the body

    bool operator==(const DiffHunk&) const = default;
};

struct DiffFile {
    QUuid id;
    QString path; // in the new tree; "" when the text names none
    QList<DiffLine> preamble;
    QList<DiffHunk> hunks;

    // The patch text of the one hunk at `index` for `git apply`; none when out of range.
    std::optional<QString> patch(qsizetype index) const;
    // The patch that takes the hunk at `index` out of the index again (`git apply --reverse`).
    // Reversing a rename or copy would undo it whole, so for a renamed or copied file the
    // patch names the new path on both sides, without rename, copy or mode lines: the file
    // stays renamed and only the hunk's lines go back. Otherwise the same as `patch`.
    std::optional<QString> unstagePatch(qsizetype index) const;

    bool operator==(const DiffFile&) const = default;
};
