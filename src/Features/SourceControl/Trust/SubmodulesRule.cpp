#include "Examiner.h"

#include "Features/SourceControl/GitProcess.h"

#include <QFileInfo>

namespace RepositoryPrograms {

void Examiner::examineSubmodule(const QString& name, const QString& gitDir) {
    if (m_examinedGitDirs.contains(gitDir))
        return;
    m_examinedGitDirs.append(gitDir);
    const QString where = QStringLiteral("submodule %1: ").arg(quoted(name));
    Facts::Submodule submodule;
    submodule.name = name;
    submodule.gitDir = gitDir;
    if (!inside(gitDir, m_root + QStringLiteral("/.git"))) {
        // A repository of its own inside the work tree: its folder is looked at as .git is.
        walkGitFolder(gitDir, {gitDir + QStringLiteral("/objects")});
    }
    if (typeOf(gitDir + QStringLiteral("/config")) != EntryType::none)
        readConfig(gitDir + QStringLiteral("/config"), where, 0, &submodule.config, gitDir);
    if (typeOf(gitDir + QStringLiteral("/config.worktree")) != EntryType::none)
        readConfig(gitDir + QStringLiteral("/config.worktree"), where, 0, &submodule.config, gitDir);
    checkHooks(gitDir + QStringLiteral("/hooks"), where);
    checkAlternates(gitDir + QStringLiteral("/objects"), where);
    checkLinkedWorkTrees(gitDir, where);
    if (typeOf(gitDir + QStringLiteral("/commondir")) != EntryType::none)
        note(where + QStringLiteral("shares the git folder named in %1")
                         .arg(shownPath(gitDir + QStringLiteral("/commondir"))));
    m_submodules.append(submodule);
}

QStringList Examiner::submodulePaths() {
    QStringList paths;
    // The submodules .gitmodules names, whether or not the index has them.
    const QString gitmodules = m_root + QStringLiteral("/.gitmodules");
    if (typeOf(gitmodules) == EntryType::regular) {
        QString problem;
        if (const std::optional<QByteArray> bytes =
                readRegularFile(gitmodules, largestConfigFile, &problem)) {
            bool readable = false;
            QString error;
            for (const ConfigEntry& entry : configFromBytes(*bytes, &readable, &error)) {
                if (entry.key.startsWith(QStringLiteral("submodule.")) &&
                    entry.key.endsWith(QStringLiteral(".path")) && entry.value)
                    paths.append(*entry.value);
            }
        }
    }
    // The submodules the index has (also those .gitmodules leaves out). git reads only the
    // index and the configuration here, every file of which was found to be a regular file.
    if (m_gitMayRun && typeOf(m_root + QStringLiteral("/.git/index")) == EntryType::regular) {
        const QString index = m_root + QStringLiteral("/.git/index");
        const Assessment::Answer listed = ask(QStringLiteral("gitlinks"), stampOf(index), [&] {
            const GitProcessResult run =
                GitProcess::run({QStringLiteral("--no-optional-locks"),
                                 QStringLiteral("--git-dir=") + m_root + QStringLiteral("/.git"),
                                 QStringLiteral("--work-tree=") + m_root, QStringLiteral("-c"),
                                 QStringLiteral("core.hooksPath=/dev/null"), QStringLiteral("ls-files"),
                                 QStringLiteral("--stage"), QStringLiteral("-z")},
                                m_root);
            // Only the submodules are kept.
            QByteArray links;
            for (const QByteArray& record : run.standardOutput.split('\0')) {
                if (record.startsWith("160000 "))
                    links += record + '\0';
            }
            return Assessment::Answer{{}, links, run.succeeded()};
        });
        if (listed.succeeded) {
            for (const QByteArray& record : listed.output.split('\0')) {
                if (!record.startsWith("160000 "))
                    continue;
                const qsizetype tab = record.indexOf('\t');
                if (tab > 0)
                    paths.append(QString::fromUtf8(record.mid(tab + 1)));
            }
        }
    }
    paths.removeDuplicates();
    return paths;
}

} // namespace RepositoryPrograms
