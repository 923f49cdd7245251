/*
 * Finds a folder's repository without git. `searchedFolders` gives the physical folder and its
 * parents, up to `repositorySearchDepth` of them. `findRepository` stops at the first of them that
 * holds anything named ".git" and asks `gitDirectoryOf` where that leads. `gitDirectoryOf` follows
 * a ".git" folder, link or "gitdir:" file to a target. `isGitDirectory` then checks that target
 * for a valid HEAD and for objects and refs in its common folder.
 */
#include "RepositoryLocation.h"

#include "FileFacts.h"

#include <QRegularExpression>

namespace RepositoryPrograms {

namespace {

// "/a/b" gives "/a", and "/a" gives "/" because its only slash is at index 0; "/" gives itself,
// which ends the search loop.
QString parentOf(const QString& folder) {
    const qsizetype slash = folder.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

// A HEAD git accepts: a symbolic ref under refs/, or an object name.
bool validHead(const QString& gitDir) {
    const QString head = gitDir + QStringLiteral("/HEAD");
    // A HEAD that is a link is judged by its target text alone, which must start with "refs/"; the
    // link is not followed.
    if (typeOf(head) == EntryType::link)
        return linkTarget(head).startsWith(QStringLiteral("refs/"));
    QString problem;
    const std::optional<QByteArray> bytes = readRegularFile(head, 4096, &problem);
    // A HEAD that readRegularFile will not return (absent, not a regular file, unreadable) makes
    // the folder no repository.
    if (!bytes)
        return false;
    const QByteArray text = bytes->trimmed();
    if (text.startsWith("ref:"))
        return text.mid(4).trimmed().startsWith("refs/");
    // Only lower-case hex of exactly 40 (SHA-1) or 64 (SHA-256) digits; "ref: refs/heads/main" was
    // already accepted above.
    static const QRegularExpression objectName(QStringLiteral("^([0-9a-f]{40}|[0-9a-f]{64})$"));
    return objectName.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

QStringList searchedFolders(const QString& folder) {
    QStringList folders;
    const std::optional<QString> start = physical(folder);
    if (!start)
        return folders;
    QString candidate = *start;
    // For "/a/b" this gives "/a/b", "/a" and "/", then stops because the parent of "/" is "/".
    for (int level = 0; level < repositorySearchDepth; ++level) {
        folders.append(candidate);
        const QString parent = parentOf(candidate);
        if (parent == candidate)
            break;
        candidate = parent;
    }
    return folders;
}

bool hasAnythingNamedGit(const QString& folder) {
    return typeOf(folder + QStringLiteral("/.git")) != EntryType::none;
}

bool isGitDirectory(const QString& gitDir) {
    if (typeOf(gitDir) != EntryType::folder || !validHead(gitDir))
        return false;
    QString common = gitDir;
    const QString commondir = gitDir + QStringLiteral("/commondir");
    // A commondir that exists must be readable and must resolve, relative to the git folder; if
    // not, the folder is not a repository.
    if (typeOf(commondir) != EntryType::none) {
        QString problem;
        const std::optional<QByteArray> bytes = readRegularFile(commondir, 4096, &problem);
        const std::optional<QString> named =
            bytes ? physicalFrom(gitDir, QString::fromUtf8(bytes->trimmed())) : std::nullopt;
        if (!named)
            return false;
        common = *named;
    }
    // Links here are resolved, as git resolves them; the check lists them anyway.
    const auto isFolder = [](const QString& path) {
        const std::optional<QString> real = physical(path);
        return real && typeOf(*real) == EntryType::folder;
    };
    return isFolder(common + QStringLiteral("/objects")) && isFolder(common + QStringLiteral("/refs"));
}

std::optional<QString> gitDirectoryOf(const QString& root, QString* why) {
    const auto refuse = [why](const QString& reason) -> std::optional<QString> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString dotGit = root + QStringLiteral("/.git");
    std::optional<QString> target;
    // Each kind of ".git" is turned into a target folder, or into a refusal with a reason that
    // names that kind.
    switch (typeOf(dotGit)) {
    case EntryType::none:
        return refuse(QStringLiteral("There is no \".git\" here."));
    case EntryType::folder:
        // A ".git" folder is taken by its path; `root` is already physical when it comes from
        // `searchedFolders`.
        target = dotGit;
        break;
    case EntryType::link:
        target = physical(dotGit);
        if (!target)
            return refuse(QStringLiteral("\".git\" here is a link to something that does not exist."));
        break;
    case EntryType::regular: {
        QString problem;
        const std::optional<QByteArray> bytes = readRegularFile(dotGit, 4096, &problem);
        const QString text = bytes ? QString::fromUtf8(*bytes).section(u'\n', 0, 0).trimmed() : QString();
        const QString prefix = QStringLiteral("gitdir:");
        if (!text.startsWith(prefix))
            return refuse(QStringLiteral("\".git\" here is a file that names no repository."));
        // Only the first line counts, and spaces after "gitdir:" are trimmed; a relative path is
        // resolved from `root`.
        target = physicalFrom(root, text.mid(prefix.size()).trimmed());
        if (!target)
            return refuse(QStringLiteral("\".git\" here names a repository that does not exist."));
        break;
    }
    case EntryType::other:
        return refuse(QStringLiteral("\".git\" here is not a file or folder."));
    }
    if (!isGitDirectory(*target))
        return refuse(QStringLiteral("\".git\" here is not a valid repository."));
    return target;
}

RepositoryLocation findRepository(const QString& folder) {
    RepositoryLocation location;
    for (const QString& candidate : searchedFolders(folder)) {
        if (!hasAnythingNamedGit(candidate))
            continue;
        // The first ".git" decides: an invalid one means no repository, never one above it.
        QString why;
        if (const std::optional<QString> gitDir = gitDirectoryOf(candidate, &why)) {
            location.kind = RepositoryLocation::Kind::found;
            location.gitDir = *gitDir;
        } else {
            location.kind = RepositoryLocation::Kind::invalid;
            location.why = why;
        }
        // `root` is set for both found and invalid; with kind none it stays empty.
        location.root = candidate;
        return location;
    }
    return location;
}

} // namespace RepositoryPrograms
