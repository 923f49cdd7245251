#pragma once

#include "EditorTheme.h"

#include <QList>
#include <QString>
#include <QStringList>

// Reading the JSON theme files of one folder. Pure file reading: no shared state,
// so it can be tested and fuzzed on its own.
namespace ThemeFolder {

struct Result {
    // Decoded themes in the order their files were read (file name order).
    QList<EditorTheme> themes;
    // One line per theme file that could not be used, naming it and saying why.
    QStringList problems;
    // Why the folder could not be listed, naming it; empty when it was (or is missing).
    QString folderProblem;
};

// Every entry of `directory` whose name ends in ".json" (case-sensitive, hidden
// files included) that is a regular file of at most maximumFileSize bytes is decoded
// strictly; anything else (a FIFO would block the reading) is skipped unread. A missing
// folder gives nothing and no problem.
Result read(const QString& directory);

// Larger files are not theme files; they are skipped unread.
inline constexpr qint64 maximumFileSize = 1 << 20;

} // namespace ThemeFolder
