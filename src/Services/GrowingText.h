#pragma once

#include <QString>
#include <QStringConverter>
#include <algorithm>

// Appends to a text that may grow to many megabytes piece by piece (program output).
// The buffer grows geometrically, so appending stays linear overall, and a large buffer
// asks the kernel for huge pages before it is first written: on machines where a fresh
// page costs microseconds to fault in, this is what decides the speed of a long run.
// The capacity never passes `maxCapacity` characters unless the text itself needs more.
void appendGrowing(QString& buffer, QStringView piece, qsizetype maxCapacity = -1);

// What is kept of a program's output, in characters: the newest part, never more.
inline constexpr qsizetype outputLimit = 16 * 1024 * 1024;

// The line that stands in for output that was dropped to stay within the limit.
inline const QString droppedOutputLine = QStringLiteral("[Earlier output was dropped]\n");

// How far past a cut the first line break is looked for, so the first line kept is whole.
inline constexpr qsizetype keptLineSearch = 4096;

// A store's limit, raised where needed so the dropped line leaves room for output.
inline qsizetype keptOutputLimit(qsizetype limit) {
    return std::max<qsizetype>(2 * droppedOutputLine.size(), limit);
}

// How program output is decoded and encoded piece by piece: a character split between two
// pieces is the stream decoder's business, and a byte order mark is a character like any other.
inline constexpr auto outputConverterFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// Appends `piece`, keeping at most `limit` characters: when the text would grow past it,
// its start is dropped (down to half the limit, so the cost stays linear)
// and `droppedOutputLine` is put in its place. The cut falls after a line break when one
// is near, and never inside a surrogate pair. Returns whether anything was dropped.
bool appendBounded(QString& buffer, QStringView piece, qsizetype limit = outputLimit);

// Where the kept part of a text of `size` characters starts when it is cut down to
// `keep` characters: after the first line break near the cut, never inside a pair.
qsizetype keptStart(QStringView text, qsizetype keep);
