#include "Examiner.h"

#include "Features/SourceControl/GitProcess.h"

#include <QDir>
#include <QFileInfo>

namespace RepositoryPrograms {

Assessment Examiner::run() {
    const QString dotGit = m_root + QStringLiteral("/.git");
    switch (typeOf(dotGit)) {
    case EntryType::folder:
        break;
    case EntryType::link: {
        note(QStringLiteral("link \".git\" -> %1").arg(quoted(linkTarget(dotGit))));
        if (const std::optional<QString> target = physical(dotGit))
            readElsewhere(*target);
        break;
    }
    case EntryType::regular: {
        QString problem;
        const std::optional<QByteArray> bytes = readRegularFile(dotGit, 4096, &problem);
        const QString text = bytes ? QString::fromUtf8(bytes->trimmed()) : problem;
        note(QStringLiteral("\".git\" is a file naming the git folder %1").arg(quoted(text)));
        const QString prefix = QStringLiteral("gitdir: ");
        if (text.startsWith(prefix)) {
            if (const std::optional<QString> target = physicalFrom(m_root, text.mid(prefix.size()).trimmed()))
                readElsewhere(*target);
        }
        break;
    }
    case EntryType::other:
    case EntryType::none:
        m_gitMayRun = false;
        note(QStringLiteral("\".git\" is not a folder"));
        break;
    }
    if (typeOf(dotGit) != EntryType::folder)
        return finish();

    // Where git keeps the shared part of the repository.
    QString common = dotGit;
    if (typeOf(dotGit + QStringLiteral("/commondir")) != EntryType::none) {
        QString problem;
        const std::optional<QByteArray> bytes =
            readRegularFile(dotGit + QStringLiteral("/commondir"), 4096, &problem);
        const QString named = bytes ? QString::fromUtf8(bytes->trimmed()) : QString();
        const std::optional<QString> folder = physicalFrom(dotGit, named);
        if (!folder || !inside(*folder, m_root)) {
            m_gitMayRun = m_gitMayRun && bytes.has_value();
            note(QStringLiteral("git folder shared with %1").arg(quoted(folder.value_or(named))));
        } else if (*folder != dotGit) {
            common = *folder;
        }
    }
    QStringList objectStores = {dotGit + QStringLiteral("/objects")};
    walkGitFolder(dotGit, objectStores);
    if (common != dotGit && !inside(common, dotGit))
        walkGitFolder(common, {common + QStringLiteral("/objects")});

    for (const QString& file :
         {common + QStringLiteral("/config"), dotGit + QStringLiteral("/config.worktree")}) {
        if (typeOf(file) != EntryType::none)
            readConfig(file, QString(), 0, &m_config);
    }
    checkHooks(common + QStringLiteral("/hooks"), QString());
    checkAlternates(common + QStringLiteral("/objects"), QString());
    checkLinkedWorkTrees(common, QString());

    // Submodules git keeps in the git folder, nested as deep as they go.
    QStringList pending = {common + QStringLiteral("/modules")};
    while (!pending.isEmpty() && m_examinedGitDirs.size() < 256) {
        const QString folder = pending.takeFirst();
        if (typeOf(folder) != EntryType::folder)
            continue;
        if (typeOf(folder + QStringLiteral("/HEAD")) == EntryType::regular &&
            typeOf(folder + QStringLiteral("/config")) == EntryType::regular) {
            // "modules/a/modules/b" is the submodule "b" of the submodule "a".
            examineSubmodule(
                folder.mid(common.size() + 1).split(QStringLiteral("/modules/")).join(u'/').mid(8), folder);
            pending.append(folder + QStringLiteral("/modules"));
            continue;
        }
        for (const QString& child : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            pending.append(folder + u'/' + child);
    }
    // Submodules in the work tree, whose ".git" is a folder or a file naming one.
    for (const QString& path : submodulePaths()) {
        if (path.isEmpty() || path.startsWith(u'/') || path.split(u'/').contains(QStringLiteral("..")))
            continue;
        const QString folder = m_root + u'/' + path;
        const QString gitPath = folder + QStringLiteral("/.git");
        switch (typeOf(gitPath)) {
        case EntryType::none:
            break;
        case EntryType::folder:
            if (const std::optional<QString> real = physical(gitPath); real && inside(*real, m_root))
                examineSubmodule(path, *real);
            else
                note(QStringLiteral("submodule %1 lies elsewhere: %2")
                         .arg(quoted(path), quoted(real.value_or(gitPath))));
            break;
        case EntryType::regular: {
            QString problem;
            const std::optional<QByteArray> bytes = readRegularFile(gitPath, 4096, &problem);
            const QString text = bytes ? QString::fromUtf8(*bytes) : QString();
            const QString prefix = QStringLiteral("gitdir: ");
            const QString named =
                text.startsWith(prefix) ? text.mid(prefix.size()).section(u'\n', 0, 0).trimmed() : QString();
            const std::optional<QString> real = physicalFrom(QFileInfo(gitPath).path(), named);
            if (real && inside(*real, m_root))
                examineSubmodule(path, *real);
            else
                note(QStringLiteral("submodule %1 has its git folder elsewhere: %2")
                         .arg(quoted(path), quoted(real.value_or(named.isEmpty() ? problem : named))));
            break;
        }
        case EntryType::link:
            note(QStringLiteral("link %1 -> %2").arg(shownPath(gitPath), quoted(linkTarget(gitPath))));
            break;
        case EntryType::other:
            note(QStringLiteral("%1 is not a regular file or folder").arg(shownPath(gitPath)));
            break;
        }
    }

    return finish();
}

void Examiner::readElsewhere(const QString& gitDir) {
    // git reads there: what its configuration names is turned off as well.
    if (typeOf(gitDir) != EntryType::folder) {
        m_gitMayRun = false;
        return;
    }
    const QString where = QStringLiteral("in %1: ").arg(quoted(gitDir));
    if (typeOf(gitDir + QStringLiteral("/config")) != EntryType::none)
        readConfig(gitDir + QStringLiteral("/config"), where, 0, &m_config);
    QString problem;
    if (typeOf(gitDir + QStringLiteral("/commondir")) != EntryType::none) {
        const std::optional<QByteArray> bytes =
            readRegularFile(gitDir + QStringLiteral("/commondir"), 4096, &problem);
        const std::optional<QString> common =
            bytes ? physicalFrom(gitDir, QString::fromUtf8(bytes->trimmed())) : std::nullopt;
        if (common && typeOf(*common + QStringLiteral("/config")) == EntryType::regular)
            readConfig(*common + QStringLiteral("/config"), where, 0, &m_config);
        else
            m_gitMayRun = false;
    }
}

Assessment Examiner::finish() {
    Assessment result;
    result.root = m_root;
    result.unusual = m_unusual;
    result.answers = m_answers;
    if (result.isPlain())
        return result;
    // What the reads of a repository not trusted turn off.
    Facts facts;
    facts.root = m_root;
    facts.gitDir = m_root + QStringLiteral("/.git");
    facts.gitProgram = GitProcess::findGit();
    // The user's own settings, asked again when one of their usual files changed.
    const QString xdg =
        qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    QByteArray stamp;
    for (const QString& file :
         {QDir::homePath() + QStringLiteral("/.gitconfig"), xdg + QStringLiteral("/git/config"),
          QStringLiteral("/etc/gitconfig"), qEnvironmentVariable("GIT_CONFIG_GLOBAL"),
          qEnvironmentVariable("GIT_CONFIG_SYSTEM")})
        stamp += file.toUtf8() + '=' + stampOf(file) + '\n';
    stamp += qgetenv("GIT_CONFIG_PARAMETERS") + '\n' + qgetenv("GIT_CONFIG_COUNT") + '\n' +
             qgetenv("GIT_CONFIG_NOSYSTEM");
    const Assessment::Answer users = ask(QStringLiteral("user"), stamp, [] {
        const GitProcessResult run =
            GitProcess::run({QStringLiteral("config"), QStringLiteral("--list"),
                             QStringLiteral("--show-scope"), QStringLiteral("-z")},
                            QDir::rootPath(), std::nullopt,
                            {{QStringLiteral("GIT_CEILING_DIRECTORIES"), QStringLiteral("/")}});
        return Assessment::Answer{{}, run.standardOutput, run.succeeded()};
    });
    if (users.succeeded) {
        for (const ConfigEntry& entry : parseConfigList(users.output)) {
            if (entry.scope != u"local" && entry.scope != u"worktree")
                facts.config.append(entry);
        }
    }
    facts.config += m_config;
    facts.submodules = m_submodules;
    const Assessment off = neutralise(facts);
    result.offOptions = off.offOptions;
    if (off.cannotTurnOff)
        result.cannotTurnOff = QStringLiteral("its setting %1 names a program that cannot be turned off")
                                   .arg(quoted(*off.cannotTurnOff));
    else if (!m_gitMayRun)
        result.cannotTurnOff =
            QStringLiteral("a file git would read is not a regular file or cannot be read");
    result.answers = m_answers;
    return result;
}

Assessment assess(const QString& folder, const Assessment* previous) {
    const std::optional<QString> root = physical(folder);
    Assessment result;
    if (!root) {
        result.root = folder;
        result.unusual = {QStringLiteral("the folder %1 cannot be found").arg(quoted(folder))};
        result.cannotTurnOff = QStringLiteral("the folder cannot be found");
        return result;
    }
    return Examiner(*root, previous && previous->root == *root ? previous : nullptr).run();
}

} // namespace RepositoryPrograms
