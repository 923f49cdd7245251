#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A repository's own ".git" (its configuration and what that includes, its hooks folder,
// its submodules' repositories) can name programs that git then runs: hooks, filter drivers,
// an SSH command, credential helpers, a signing program, editors, diff and merge tools. It can
// also point the work tree at another folder. Until the user trusts a repository, git runs
// there with all of that turned off and the work tree pinned to the folder that holds ".git".
// The user's own configuration (system, global, environment) is left as it is.
namespace RepositoryPrograms {

// One setting as `git config --list --show-scope -z` lists it.
struct ConfigEntry {
    QString scope; // "system", "global", "local", "worktree", "command"
    QString key;   // section and name in lower case, subsection as written
    std::optional<QString> value;
};

QList<ConfigEntry> parseConfigList(const QByteArray& output);

// What git found about one repository before anything else runs there.
struct Facts {
    QString root;   // the folder that holds ".git"
    QString gitDir; // the repository's own git folder (where a relative core.worktree starts)
    // Every setting git reads in the repository, of every scope.
    QList<ConfigEntry> config;
    // For each submodule repository: a short name and its own ("local"/"worktree") settings.
    struct Submodule {
        QString name;
        QString gitDir;
        QList<ConfigEntry> config;
    };
    QList<Submodule> submodules;
    // Hooks git would run, as "post-index-change" or "<submodule>: pre-commit".
    QStringList executableHooks;
    QString gitProgram; // for the merge driver that stands in for a repository's own
};

struct Assessment {
    QString root;
    // What the repository names, one plain line each ("hook post-index-change",
    // "filter.evil.clean = ./x"); empty when it names nothing.
    QStringList named;
    // "-c" options that turn off what it names (the hooks folder comes on top of these).
    QStringList offOptions;
    bool pinWorkTree = false;
    // The user's own hooks folder, kept for changes in an untrusted repository.
    std::optional<QString> userHooksPath;
    // Set when something it names cannot be turned off with "-c" (a name git would split
    // at "="): git is then not run there until the repository is trusted.
    std::optional<QString> cannotTurnOff;
};

Assessment assess(const Facts& facts);

// Asks git about the repository at `root` (the folder holding ".git"). Reading the
// configuration this way starts nothing the repository names.
Facts gather(const QString& root);

// Options put before every git command in the repository. Reads never take optional locks
// (so `status` writes no index and starts no index hook); an untrusted repository gets
// everything it names turned off.
QStringList options(const Assessment& assessment, bool trusted, bool reading);

// The hook names git knows.
const QStringList& hookNames();

} // namespace RepositoryPrograms
