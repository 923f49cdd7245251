#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Whether a repository is plain, and how git is pinned to it.
//
// A repository is plain when every repository git can enter from it holds only data: the
// repository itself, its submodules at any depth and every local repository a remote names.
// Each of them has a configuration (its own files and every file they include, whatever the
// include's condition) of data-only keys (see `isDataOnlyKey`), a real ".git" inside the
// folder with no symbolic link leading outside (object store included) and no name that is not
// UTF-8, its work tree, common folder, alternates and submodule git folders inside the folder
// once links are resolved, no executable hook, fetch refspecs that write only under
// refs/remotes/, and no instruction list of an operation in progress that runs a command.
// git runs in a plain repository as it does from a terminal. Any other repository is unusual:
// what is unusual is listed, and git does not run there at all until the user trusts it.
// The user's own configuration (system, global, environment) is the user's and counts for
// nothing here.
namespace RepositoryPrograms {

// One setting of a configuration file, as `git config --list -z` lists it.
struct ConfigEntry {
    QString scope; // "local": the repository's own
    QString key;   // section and name in lower case, subsection as written
    std::optional<QString> value;
};

struct Assessment {
    QString root;   // the folder that holds ".git", links resolved: the work tree git is pinned to
    QString gitDir; // the repository ".git" leads to, links resolved; empty when there is none
    // Everything unusual, one plain line each, with text from the repository quoted, its
    // control, bidirectional and line-break characters shown as escapes and its passwords
    // hidden; empty when plain.
    QStringList unusual;

    bool isPlain() const { return unusual.isEmpty(); }

    // What git answered while looking, by what it was asked and what it read (file bytes or
    // times): a later look at the same repository asks git again only where those changed.
    struct Answer {
        QByteArray stamp;
        QByteArray output;
        bool succeeded = false;
    };
    QHash<QString, Answer> answers;
};

// Looks at the repository whose ".git" is in `folder`. Starts nothing the repository names,
// runs no git inside it, and opens no file that is not a regular file, so nothing it holds can
// make it wait; uses no state of the caller, so it runs on any thread.
// `previous`, an earlier assessment, lends the answers of git that still hold.
Assessment assess(const QString& folder, const Assessment* previous = nullptr);

// Whether git takes `key` (as `git config --list` writes it: section and name in lower case)
// as data only: it names no program, file, folder, host or behaviour beyond the repository's
// own layout, its remotes' addresses and the author's name.
bool isDataOnlyKey(const QString& key);

// `text` on one line as the user sees it: control, bidirectional and line-break characters
// as "\uXXXX" (or "\n", "\r", "\t"), a double quote and a backslash escaped, and more than
// `limit` characters cut with "…".
QString visible(const QString& text, qsizetype limit = 200);

// Options put before every git command in the repository: git pinned to the repository and
// work tree found (never left to look for one). Reads never take optional locks.
QStringList options(const Assessment& assessment, bool reading);

} // namespace RepositoryPrograms
