#pragma once

#include "DiskStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <utility>

// Reading and writing the files documents live in: strict UTF-8, a size the editor can
// hold, and writes that keep what the file was (owner, group, mode, hard links, the link a
// symbolic link is) and never leave it cut short.
namespace TextFiles {

// The largest file the editor opens. An open text takes about ten times its size in memory
// (its text, the editor's lines and their layouts), and opening and saving take time in
// step with it: at this size typing still answers at once and the memory stays under a
// gigabyte and a half. A larger file is refused before it is read.
constexpr qint64 maximumSize = 64LL * 1024 * 1024;

// The stamp of the file `nativePath` names (through symbolic links).
DiskStamp stampOf(const QByteArray& nativePath);
// A digest of a file's bytes, to tell a file that was only touched from one that changed.
QByteArray digest(const QByteArray& bytes);

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF). A leading byte-order
// mark is kept as U+FEFF, so the text written back is the same bytes. On failure *error
// says where.
std::optional<QString> decodeStrict(const QByteArray& bytes, QString* error = nullptr);
// The offset of the first byte that is not part of valid UTF-8, or -1 when all are.
qsizetype firstInvalidUtf8Byte(QByteArrayView bytes);

struct Contents {
    QByteArray bytes;
    DiskStamp stamp;
};
// The bytes of the regular file at `nativePath`; a file larger than maximumSize is refused
// before anything of it is read. *error is a whole sentence naming `displayPath`.
std::optional<Contents> readFile(const QByteArray& nativePath, const QString& displayPath, QString* error);

// Writes `bytes` to the file at `nativePath` (through symbolic links to their target). A
// file whose mode lets its owner not write it, or that this account may not write, is
// refused and left as it is. An
// existing file is replaced by a finished copy when that keeps its owner, group and links;
// else (hard links, an owner this account cannot give) it is written in place, after space
// for the new text is reserved, and restored when the write fails. *error is the reason
// ("No space left on device").
std::optional<DiskStamp> writeFile(const QByteArray& nativePath, const QByteArray& bytes, QString* error);

// Replaces the write(2) the savers use, for tests of a failing disk; empty restores it.
using WriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;
void setWriteFunctionForTesting(WriteFunction write);
// Told of every readFile() as it begins, on the thread that reads (tests of where reading
// runs); empty stops it.
using ReadObserver = std::function<void(const QByteArray& nativePath)>;
void setReadObserverForTesting(ReadObserver observer);

} // namespace TextFiles
