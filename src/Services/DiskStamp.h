#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a file on disk was when it was last read or written: a change by anyone else moves
// at least one of these (the status-change time cannot be set back by a program).
struct DiskStamp {
    bool exists = false; // the path names a file (through symbolic links)
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;  // status change, nanoseconds
    quint64 inode = 0;
    quint64 device = 0;
    // Where the path itself points when it is a symbolic link (as the link says it), else
    // empty: a path that became a link, or a link pointed elsewhere, differs here even while
    // the file it names is missing.
    QByteArray link;

    bool operator==(const DiskStamp&) const = default;
};
