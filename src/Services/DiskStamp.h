#pragma once

#include <QtGlobal>

// What a file on disk was when it was last read or written: a change by anyone else moves
// at least one of these (the status-change time cannot be set back by a program).
struct DiskStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;  // status change, nanoseconds
    quint64 inode = 0;
    quint64 device = 0;

    bool operator==(const DiskStamp&) const = default;
};
