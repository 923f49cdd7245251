#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the file system says about a path, asked so that nothing there can make the asking
// wait or follow a link unseen.
namespace RepositoryPrograms {

// The bytes of a regular file, or why there are none. Opening never waits for a writer (a
// FIFO), and the type is taken from what was opened.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 largest, QString* problem);

enum class EntryType { none, regular, folder, link, other };

// The type of `path` itself (a link is a link).
EntryType typeOf(const QString& path);

QString linkTarget(const QString& path);

// `path` with every link and ".." resolved as the file system does (a ".." after a link goes
// up from where the link leads); none when it does not exist.
std::optional<QString> physical(const QString& path);

// `value` (absolute, or relative to `base`) resolved; a relative value is joined as text
// only, never cleaned, so that its ".." follow links as git's would.
std::optional<QString> physicalFrom(const QString& base, const QString& value);

// As physicalFrom, for a path that need not exist: its longest part that exists is resolved,
// and the rest, which holds no link, is cleaned as text.
std::optional<QString> physicalAsFarAsItExists(const QString& base, const QString& value);

bool inside(const QString& path, const QString& folder);

// When and how a file last changed, as far as its status tells.
QByteArray stampOf(const QString& path);

} // namespace RepositoryPrograms

namespace RepositoryPrograms {

// `path` resolved link by link as git's own process would resolve it when it runs in `cwd`:
// "/proc/self/cwd" and "/proc/thread-self/cwd" lead to `cwd`. None when the path leads into
// anything else of /proc or /dev/fd (which would name the reader's own state), or through more
// links than the system follows. A part that does not exist ends the resolving: the rest is
// joined as text.
std::optional<QString> resolvedAsGitWould(const QString& path, const QString& cwd);

} // namespace RepositoryPrograms
