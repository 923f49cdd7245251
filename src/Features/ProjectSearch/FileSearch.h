#pragma once

#include "LineSearch.h"

#include <QByteArray>
#include <QList>
#include <atomic>
#include <optional>
#include <vector>

struct FileSearchLimits {
    // Files are read and searched in blocks of about this size, cut after a line feed.
    qsizetype blockSize = 16 * 1024 * 1024;
    // A file with a line longer than this is skipped like an unreadable one: its line
    // would have to be held whole.
    qsizetype longestLine = 256 * 1024 * 1024;
};

// Hands the hits of one file to `sink`, in line order. False when the file is skipped: not
// a regular file (a link, a FIFO, a device, also when swapped in after the walk saw it),
// unreadable, not valid UTF-8, or the search was cancelled; the hits already handed over
// (from the blocks before the fault) then do not count. Plain reads, never a mapping: a file
// truncated meanwhile must not take the process down. `buffer` is reused between calls.
bool searchFile(const QByteArray& nativePath, const QueryMatcher& matcher, const std::atomic_bool& cancelled,
                std::vector<char>& buffer, HitSink& sink, const FileSearchLimits& limits = {});

// The same with the hits decoded; none when the file is skipped.
std::optional<QList<LineHit>> searchFile(const QByteArray& nativePath, const QueryMatcher& matcher,
                                         const std::atomic_bool& cancelled, std::vector<char>& buffer,
                                         const FileSearchLimits& limits = {});
