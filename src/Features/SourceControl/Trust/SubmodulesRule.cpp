/*
 * Finds a repository's submodules and examines each one as its own repository at the next depth.
 * `submodulePaths` joins the paths named in ".gitmodules" with the gitlinks of the index.
 * `gitlinksOf` reads the index through a copy inside the process-wide `Scratch` repository, and
 * its answer is kept through `ask`. `followSubmodules` first follows each safe path in the work
 * tree by the kind of its ".git". It then walks `<common>/modules` for git folders that no work
 * tree shows. `Scratch` is a singleton: its one index copy is shared, so every use of it happens
 * under its mutex.
 */
#include "Examiner.h"

#include "Features/SourceControl/GitProcess.h"
#include "RepositoryLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>

namespace RepositoryPrograms {

namespace {

// An empty repository of the editor's own, through which git reads another repository's
// index without entering that repository: nothing of the stranger's configuration is read.
class Scratch {
public:
    // One scratch folder for the life of the process; QTemporaryDir removes it when it is
    // destroyed.
    static Scratch& instance() {
        static Scratch scratch;
        return scratch;
    }
    // The scratch repository for `format` ("sha1" or "sha256"); none when it cannot be made.
    std::optional<QString> repository(const QString& format) {
        // The lock covers the check and the init, so two threads never create the same repository
        // at once.
        QMutexLocker lock(&m_mutex);
        if (!m_folder.isValid())
            return std::nullopt;
        const QString path = m_folder.path() + u'/' + format;
        // A HEAD means an earlier init succeeded; a repository for each format is made only the
        // first time it is needed.
        if (!QFileInfo::exists(path + QStringLiteral("/HEAD"))) {
            // An empty template copies no hooks or samples; git runs from the root folder with no
            // repository above to find.
            const GitProcessResult made = GitProcess::run(
                {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"),
                 QStringLiteral("--template="), QStringLiteral("--object-format=") + format, path},
                QDir::rootPath(), std::nullopt,
                {{QStringLiteral("GIT_CEILING_DIRECTORIES"), QStringLiteral("/")}});
            if (!made.succeeded())
                return std::nullopt;
        }
        return path;
    }
    // One fixed path shared by every caller, so it may be written and used only while `mutex()` is
    // held.
    QString copyPath() const { return m_folder.path() + QStringLiteral("/index"); }
    QMutex& mutex() { return m_mutex; }

private:
    QTemporaryDir m_folder; // made with mode 0700
    QMutex m_mutex;
};

// Rejects empty and absolute paths and any "..", or ".git" component; "a/../b" is rejected,
// "a/.gitx" is allowed.
bool safeSubmodulePath(const QString& path) {
    return !path.isEmpty() && !path.startsWith(u'/') && !path.split(u'/').contains(QStringLiteral("..")) &&
           !path.split(u'/').contains(QStringLiteral(".git"));
}

} // namespace

QByteArray Examiner::gitlinksOf(const QString& index, const Repository& repository) {
    // SHA-1 unless the repository's config sets extensions.objectformat; when it is set more than
    // once, the last entry wins.
    QString format = QStringLiteral("sha1");
    for (const ConfigEntry& entry : repository.config) {
        if (entry.key == u"extensions.objectformat" && entry.value)
            format = entry.value->toLower();
    }
    const Assessment::Answer listed =
        ask(QStringLiteral("gitlinks:") + index, stampOf(index) + format.toUtf8(), [&] {
            Assessment::Answer failed{{}, {}, false};
            QString problem;
            // A copy is read, so git opens nothing of the repository's own (a split index's shared
            // part, a FIFO put there after the look).
            const std::optional<QByteArray> bytes = readRegularFile(index, largestIndex, &problem);
            if (!bytes)
                return failed;
            Scratch& scratch = Scratch::instance();
            const std::optional<QString> empty =
                scratch.repository(format == u"sha256" ? format : QStringLiteral("sha1"));
            if (!empty)
                return failed;
            // Held across the write, the run and the removal of the shared copy.
            QMutexLocker lock(&scratch.mutex());
            QFile copy(scratch.copyPath());
            // A short write counts as a failure, like a failed open.
            if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(*bytes) != bytes->size())
                return failed;
            copy.close();
            // git's repository, work tree and index are all pinned to the scratch folder and the
            // copy, so nothing of the examined repository is opened.
            const GitProcessResult run =
                GitProcess::run({QStringLiteral("ls-files"), QStringLiteral("--stage"), QStringLiteral("-z")},
                                QDir::rootPath(), std::nullopt,
                                {{QStringLiteral("GIT_DIR"), *empty},
                                 {QStringLiteral("GIT_WORK_TREE"), *empty},
                                 {QStringLiteral("GIT_INDEX_FILE"), scratch.copyPath()},
                                 {QStringLiteral("GIT_CEILING_DIRECTORIES"), QStringLiteral("/")}});
            // Removed whether or not git succeeded.
            QFile::remove(scratch.copyPath());
            // Only the submodules are kept.
            QByteArray links;
            // Each `ls-files --stage -z` record is "<mode> <object> <stage>\t<path>"; mode 160000
            // is a gitlink, and each kept record ends again in a NUL.
            for (const QByteArray& record : run.standardOutput.split('\0')) {
                if (record.startsWith("160000 "))
                    links += record + '\0';
            }
            // The failure case covers both a copy that could not be made and git's own failure.
            return Assessment::Answer{{}, links, run.succeeded()};
        });
    if (!listed.succeeded)
        note(repository.where + QStringLiteral("the index %1 cannot be read").arg(shownPath(index)));
    return listed.output;
}

QStringList Examiner::submodulePaths(const Repository& repository) {
    QStringList paths;
    // The submodules .gitmodules names, whether or not the index has them.
    const QString gitmodules = repository.workTree + QStringLiteral("/.gitmodules");
    // ".gitmodules" counts only as a regular file; when it cannot be read or parsed, it adds no
    // paths.
    if (typeOf(gitmodules) == EntryType::regular) {
        QString problem;
        if (const std::optional<QByteArray> bytes =
                readRegularFile(gitmodules, largestConfigFile, &problem)) {
            bool readable = false;
            QString error;
            for (const ConfigEntry& entry : configFromBytes(*bytes, &readable, &error)) {
                // Keys of the form "submodule.<name>.path"; an entry without a value adds nothing.
                if (entry.key.startsWith(QStringLiteral("submodule.")) &&
                    entry.key.endsWith(QStringLiteral(".path")) && entry.value)
                    paths.append(*entry.value);
            }
        }
    }
    // The submodules the index has (also those .gitmodules leaves out).
    const QString index = repository.gitDir + QStringLiteral("/index");
    if (typeOf(index) != EntryType::none) {
        // "160000 <object> 0\tlib/x" gives "lib/x"; a record with no tab is skipped.
        for (const QByteArray& record : gitlinksOf(index, repository).split('\0')) {
            const qsizetype tab = record.indexOf('\t');
            if (record.startsWith("160000 ") && tab > 0)
                paths.append(QString::fromUtf8(record.mid(tab + 1)));
        }
    }
    // A submodule named in both places is followed once.
    paths.removeDuplicates();
    return paths;
}

void Examiner::followSubmodules(const Repository& repository, int depth) {
    // The text between the first two quotes of `where`; for `submodule "lib": ` the prefix is
    // "lib/", and a top repository with empty `where` has none.
    const QString prefix =
        repository.where.isEmpty() ? QString() : repository.where.section(u'"', 1, 1) + u'/';
    const auto submodule = [&](const QString& name, const QString& gitDir, const QString& workTree) {
        Repository sub;
        sub.where = QStringLiteral("submodule %1: ").arg(quoted(prefix + name));
        sub.gitDir = gitDir;
        sub.workTree = workTree;
        // Nested submodules must stay inside the top folder `m_root`, not merely inside their
        // parent's folder.
        sub.home = m_root;
        sub.submodule = true;
        examine(sub, depth + 1);
    };
    // Submodules in the work tree, whose ".git" is a folder or a file naming one; each is
    // followed into its own submodules.
    if (!repository.workTree.isEmpty()) {
        for (const QString& path : submodulePaths(repository)) {
            // Unsafe paths are skipped without a note.
            if (!safeSubmodulePath(path))
                continue;
            const QString folder = repository.workTree + u'/' + path;
            const QString gitPath = folder + QStringLiteral("/.git");
            switch (typeOf(gitPath)) {
            case EntryType::none:
                break;
            case EntryType::folder:
                // A ".git" folder is followed only when it resolves inside `m_root`; otherwise the
                // note shows the resolved path, or the path itself when it does not resolve.
                if (const std::optional<QString> real = physical(gitPath); real && inside(*real, m_root))
                    submodule(path, *real, folder);
                else
                    note(repository.where + QStringLiteral("submodule %1 lies elsewhere: %2")
                                                .arg(quoted(path), quoted(real.value_or(gitPath))));
                break;
            case EntryType::regular: {
                QString problem;
                const std::optional<QByteArray> bytes = readRegularFile(gitPath, 4096, &problem);
                const QString text = bytes ? QString::fromUtf8(*bytes) : QString();
                const QString prefixText = QStringLiteral("gitdir: ");
                // This needs "gitdir: " with its space and takes only the first line after it;
                // anything else leaves `named` empty.
                const QString named = text.startsWith(prefixText)
                                          ? text.mid(prefixText.size()).section(u'\n', 0, 0).trimmed()
                                          : QString();
                // Followed as git follows it: relative to the submodule's folder, each ".."
                // after a link.
                const std::optional<QString> real = physicalFrom(folder, named);
                if (real && inside(*real, m_root))
                    submodule(path, *real, folder);
                else
                    note(repository.where +
                         QStringLiteral("submodule %1 has its git folder elsewhere: %2")
                             .arg(quoted(path), quoted(real.value_or(named.isEmpty() ? problem : named))));
                break;
            }
            // A ".git" link is noted and never followed.
            case EntryType::link:
                note(repository.where +
                     QStringLiteral("link %1 -> %2").arg(shownPath(gitPath), quoted(linkTarget(gitPath))));
                break;
            case EntryType::other:
                note(repository.where +
                     QStringLiteral("%1 is not a regular file or folder").arg(shownPath(gitPath)));
                break;
            }
        }
    }
    // Submodules git keeps in the git folder, nested as deep as they go, also those no work
    // tree shows now.
    QStringList pending = {repository.common + QStringLiteral("/modules")};
    // Breadth-first (`takeFirst`), and it stops once `m_examinedGitDirs` holds `mostRepositories`.
    while (!pending.isEmpty() && m_examinedGitDirs.size() < mostRepositories) {
        const QString folder = pending.takeFirst();
        if (typeOf(folder) != EntryType::folder)
            continue;
        // A git folder is examined and not looked into further here.
        if (isGitDirectory(folder)) {
            // Its work tree is where its core.worktree leads, when that is inside the folder.
            QString workTree;
            QString problem;
            if (const std::optional<QByteArray> bytes =
                    readRegularFile(folder + QStringLiteral("/config"), largestConfigFile, &problem)) {
                bool readable = false;
                QString error;
                for (const ConfigEntry& entry : configFromBytes(*bytes, &readable, &error)) {
                    // Only a core.worktree that resolves inside `m_root` is kept, and the last
                    // such entry wins; when there is none, the submodule has no work tree.
                    if (entry.key == u"core.worktree" && entry.value) {
                        const std::optional<QString> real = physicalFrom(folder, *entry.value);
                        if (real && inside(*real, m_root))
                            workTree = *real;
                    }
                }
            }
            // 9 is the length of "/modules/"; with common "/r/.git", the folder
            // "/r/.git/modules/a/b" gives the name "a/b".
            submodule(folder.mid(repository.common.size() + 9), folder, workTree);
            continue;
        }
        // A folder that is not a repository has its subfolders queued, hidden ones included.
        for (const QString& child : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            pending.append(folder + u'/' + child);
    }
}

} // namespace RepositoryPrograms
