#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Whether a repository is plain, and how git runs in one that is not.
//
// A repository is plain when its own configuration (the local and worktree files and every
// file they include, whatever the include's condition) holds only data-only keys (see
// `isDataOnlyKey`), its ".git" is a real folder in the folder with no symbolic link outside
// its object store, its work tree, common folder, alternates and submodule git folders lie in
// the folder once links are resolved, and its hooks folder holds no executable file. git runs
// in a plain repository as it does from a terminal. Any other repository is unusual: what is
// unusual is listed, and until the user trusts it the repository is read-only, with git
// pinned to the folder and the programs its configuration names turned off.
// The user's own configuration (system, global, environment) is the user's and counts for
// nothing here.
namespace RepositoryPrograms {

// One setting as `git config --list --show-scope -z` lists it.
struct ConfigEntry {
    QString scope; // "system", "global", "local", "worktree", "command"
    QString key;   // section and name in lower case, subsection as written
    std::optional<QString> value;
};

QList<ConfigEntry> parseConfigList(const QByteArray& output);

// What the turning off of programs works from.
struct Facts {
    QString root;   // the folder that holds ".git"
    QString gitDir; // the repository's own git folder (where a relative core.worktree starts)
    // The user's settings (scope "system", "global", "command") and the repository's own
    // (scope "local", from every file of its configuration).
    QList<ConfigEntry> config;
    // For each submodule repository: a short name and its own ("local"/"worktree") settings.
    struct Submodule {
        QString name;
        QString gitDir;
        QList<ConfigEntry> config;
    };
    QList<Submodule> submodules;
    QString gitProgram; // for the merge driver that stands in for a repository's own
};

struct Assessment {
    QString root; // the folder that holds ".git", links resolved
    // Everything unusual, one plain line each, with text from the repository quoted and its
    // control, bidirectional and line-break characters shown as escapes; empty when plain.
    QStringList unusual;
    // "-c" options that turn off the programs the repository's configuration names (for the
    // reads of a repository that is not trusted).
    QStringList offOptions;
    // Set when a setting cannot be turned off with "-c" (a name git would split at "="): git
    // then does not run there until the repository is trusted.
    std::optional<QString> cannotTurnOff;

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

// The turning off of what `facts` names (the repository's entries as "local").
Assessment neutralise(const Facts& facts);

// Looks at the repository whose ".git" is in `folder`. Starts nothing the repository names
// and opens no file that is not a regular file, so nothing it holds can make it wait; uses no
// state of the caller, so it runs on any thread.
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

// Options put before every git command in the repository. Reads never take optional locks.
// A plain or trusted repository gets nothing more. One that is not gets git pinned to its
// folder (--git-dir and --work-tree), no hooks, no transport, no submodule and every
// program its configuration names turned off.
QStringList options(const Assessment& assessment, bool trusted, bool reading);

// The hook names git knows.
const QStringList& hookNames();

} // namespace RepositoryPrograms
