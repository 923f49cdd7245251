#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

// The logic of the quick-open and go-to-line panels, as plain functions.
namespace Navigation {

// The recent files whose file name (not a folder of its path) contains `query`, ignoring
// case by full case folding ("straße" finds "STRASSE.txt"), in the order of `recentFiles`;
// all of them for an empty query.
QList<QUrl> filteredFiles(const QList<QUrl>& recentFiles, const QString& query);

// A 64-bit signed decimal: an optional "+" or "-", then one or more ASCII digits and nothing
// else. No value for any other text, or for a number that does not fit.
std::optional<qint64> parseLineNumber(QStringView text);

// The 1-based line `value` stands for in a text of `lineCount` lines: 1 … lineCount.
int clampLine(qint64 value, int lineCount);

// What the quick-open list selects after a key: Down stops on the last row, Up on the first.
int movedSelection(int selectedIndex, int rowCount, int step);

} // namespace Navigation
