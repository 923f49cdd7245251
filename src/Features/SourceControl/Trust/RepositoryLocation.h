#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Where a folder's repository is, found by our own code: git is never left to look for one
// (it would take an invalid ".git" for nothing, walk up to a folder above, or take the
// folder itself for a bare repository), so every git call is pinned to what is found here.
namespace RepositoryPrograms {

struct RepositoryLocation {
    enum class Kind {
        none,    // nothing named ".git" in the folder or the folders above that were looked at
        invalid, // something named ".git" that is not a repository: nothing above counts
        found,
    };
    Kind kind = Kind::none;
    QString root;   // the work tree: the folder that holds ".git", links resolved
    QString gitDir; // the repository ".git" leads to, links resolved
    QString why;    // for `invalid`: what is wrong, one plain line
};

// How many folders are looked at: the given one and up to nine above it.
constexpr int repositorySearchDepth = 10;

// The folders `folder` and those above it that `findRepository` looks at, links resolved;
// empty when the folder cannot be found.
QStringList searchedFolders(const QString& folder);

// The repository of `folder`: its own ".git" when that is a valid repository; none at all when
// something named ".git" is there but is not one; the repository of a folder above only when
// the folder has no ".git" of any kind.
RepositoryLocation findRepository(const QString& folder);

// The repository that `root`'s own ".git" (a folder, a link or a "gitdir:" file) leads to,
// links resolved; none, with the reason in `why`, when it is not a valid repository.
std::optional<QString> gitDirectoryOf(const QString& root, QString* why = nullptr);

// Whether `gitDir` is laid out as git requires of a repository: a HEAD, an object store and
// refs (in the common folder, when it names one).
bool isGitDirectory(const QString& gitDir);

// Whether anything at all is named ".git" in `folder` (a dangling link counts).
bool hasAnythingNamedGit(const QString& folder);

} // namespace RepositoryPrograms
