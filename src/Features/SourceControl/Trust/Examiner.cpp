/*
 * Runs one look at a folder: finds its git folder, notes how .git leads there, then examines that
 * repository and, through examine, each repository it leads to. Each git folder is examined once,
 * and their count and depth are capped. Notes and git's answers are collected in members and
 * copied into the returned Assessment. assess passes a previous assessment on only when it is for
 * the same resolved folder.
 */
#include "Examiner.h"

#include "RepositoryLocation.h"

namespace RepositoryPrograms {

Assessment Examiner::run() {
    Assessment result;
    result.root = m_root;
    const QString dotGit = m_root + QStringLiteral("/.git");
    QString why;
    const std::optional<QString> gitDir = gitDirectoryOf(m_root, &why);
    // The form of .git is noted even when the git folder was found: a link with its target, a file
    // with the folder it names.
    switch (typeOf(dotGit)) {
    case EntryType::folder:
        break;
    case EntryType::link:
        note(QStringLiteral("link \".git\" -> %1").arg(quoted(linkTarget(dotGit))));
        break;
    case EntryType::regular: {
        QString problem;
        const std::optional<QByteArray> bytes = readRegularFile(dotGit, 4096, &problem);
        const QString text = bytes ? QString::fromUtf8(bytes->trimmed()) : problem;
        note(QStringLiteral("\".git\" is a file naming the git folder %1").arg(quoted(text)));
        break;
    }
    case EntryType::other:
    case EntryType::none:
        break;
    }
    // Without a git folder, only the notes are returned, and gitDir and the answers stay empty.
    if (!gitDir) {
        note(why);
        result.unusual = m_unusual;
        return result;
    }
    result.gitDir = *gitDir;
    Repository own;
    own.workTree = m_root;
    own.gitDir = *gitDir;
    own.home = m_root;
    examine(own, 0);
    result.unusual = m_unusual;
    result.answers = m_answers;
    return result;
}

QString Examiner::commonFolder(const Repository& repository) {
    const QString file = repository.gitDir + QStringLiteral("/commondir");
    // Without a commondir file the git folder is its own common folder.
    if (typeOf(file) == EntryType::none)
        return repository.gitDir;
    QString problem;
    const std::optional<QByteArray> bytes = readRegularFile(file, 4096, &problem);
    const QString named = bytes ? QString::fromUtf8(bytes->trimmed()) : QString();
    // Followed as git follows it: relative to the git folder, each ".." after a link.
    const std::optional<QString> folder = physicalFrom(repository.gitDir, named);
    // A common folder that does not resolve, or lies outside home, is noted. One that does not
    // resolve falls back to gitDir.
    if (!folder || !inside(*folder, repository.home)) {
        note(repository.where + QStringLiteral("git folder shared with %1")
                                    .arg(quoted(folder.value_or(named.isEmpty() ? problem : named))));
        return folder.value_or(repository.gitDir);
    }
    return *folder;
}

void Examiner::examine(Repository repository, int depth) {
    if (m_examinedGitDirs.contains(repository.gitDir))
        return;
    // A git folder seen before returns above this check, so a revisit never raises the limit note.
    if (m_examinedGitDirs.size() >= mostRepositories || depth > deepestNesting) {
        note(QStringLiteral("repositories nested too deep or too many to check"));
        return;
    }
    m_examinedGitDirs.append(repository.gitDir);
    const QString& where = repository.where;
    repository.common = commonFolder(repository);

    // A git folder inside another one's (a submodule's under .git/modules) was walked with it.
    const bool walked = std::any_of(m_examinedGitDirs.cbegin(), m_examinedGitDirs.cend() - 1,
                                    [&](const QString& done) { return inside(repository.gitDir, done); });
    // The end - 1 bound leaves out this repository's own entry, which was just appended and would
    // always match.
    if (!walked)
        walkGitFolder(repository.gitDir, where, repository.home);
    if (repository.common != repository.gitDir && !inside(repository.common, repository.gitDir))
        walkGitFolder(repository.common, where, repository.home);

    // Both files go into repository.config: config from the common folder, config.worktree from
    // this git folder.
    for (const QString& file : {repository.common + QStringLiteral("/config"),
                                repository.gitDir + QStringLiteral("/config.worktree")}) {
        if (typeOf(file) != EntryType::none)
            readConfig(file, repository, 0, &repository.config);
    }
    checkHooks(repository.common + QStringLiteral("/hooks"), where);
    checkAlternates(repository.common + QStringLiteral("/objects"), where, repository.home);
    checkLinkedWorkTrees(repository.common, where, repository.home);
    checkInstructionLists(repository.gitDir, where);
    // A repository reached as a remote stops here, with neither its remotes nor its submodules
    // followed.
    if (repository.remote)
        return;
    checkRemotes(repository, depth);
    followSubmodules(repository, depth);
}

Assessment assess(const QString& folder, const Assessment* previous) {
    const std::optional<QString> root = physical(folder);
    // A folder that cannot be resolved gives an assessment whose only note says so.
    if (!root) {
        Assessment result;
        result.root = folder;
        result.unusual = {QStringLiteral("the folder %1 cannot be found").arg(quoted(folder))};
        return result;
    }
    return Examiner(*root, previous && previous->root == *root ? previous : nullptr).run();
}

} // namespace RepositoryPrograms
