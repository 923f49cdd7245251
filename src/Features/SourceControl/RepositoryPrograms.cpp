#include "RepositoryPrograms.h"

#include "GitProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace RepositoryPrograms {

namespace {

// How the value of a setting the repository names is turned off.
enum class OffKind {
    none,      // names no program
    single,    // the user's value, else a value that runs nothing
    helpers,   // a list: emptied, then the user's own entries again
    filter,    // a filter driver: all four of its settings
    include,   // another file's settings, which count as the repository's
    worktree,  // the work tree: pinned
    hooksPath, // the hooks folder: replaced for every command
    protocol,  // which transports may run: git's defaults
    gitProxy,  // a proxy for git:// that "-c" cannot override: git:// is refused instead
    // The program a local or file:// remote runs on this machine; git takes the first one
    // it reads, so "-c" cannot override it: local transports are refused instead.
    remoteProgram,
};

struct ProgramRule {
    OffKind kind = OffKind::none;
    QString neutral;
};

struct SplitKey {
    QString section, subsection, name;
};

SplitKey splitRepoProgramKey(const QString& key) {
    const qsizetype first = key.indexOf(u'.');
    const qsizetype last = key.lastIndexOf(u'.');
    if (first < 0)
        return {key, {}, {}};
    if (first == last)
        return {key.left(first), {}, key.mid(last + 1)};
    return {key.left(first), key.mid(first + 1, last - first - 1), key.mid(last + 1)};
}

ProgramRule programRuleFor(const SplitKey& k, const QString& gitProgram) {
    const QString& s = k.section;
    const QString& n = k.name;
    const bool plain = k.subsection.isEmpty();
    if (s == u"core" && plain) {
        if (n == u"hookspath")
            return {OffKind::hooksPath, {}};
        if (n == u"worktree")
            return {OffKind::worktree, {}};
        if (n == u"sshcommand")
            return {OffKind::single, QStringLiteral("ssh")};
        if (n == u"editor")
            return {OffKind::single, QStringLiteral(":")}; // git's own "no editor"
        if (n == u"pager")
            return {OffKind::single, QStringLiteral("cat")};
        if (n == u"askpass")
            return {OffKind::single, {}};
        if (n == u"alternaterefscommand")
            return {OffKind::single, QStringLiteral("true")};
        if (n == u"gitproxy")
            return {OffKind::gitProxy, {}};
        return {};
    }
    if (s == u"sequence" && plain && n == u"editor")
        return {OffKind::single, QStringLiteral(":")};
    if (s == u"pager")
        return {OffKind::single, QStringLiteral("false")};
    if (s == u"credential" && n == u"helper")
        return {OffKind::helpers, {}};
    if (s == u"gpg") {
        if (plain && n == u"program")
            return {OffKind::single, QStringLiteral("gpg")};
        if (n == u"program")
            return {OffKind::single, k.subsection == u"x509"  ? QStringLiteral("gpgsm")
                                     : k.subsection == u"ssh" ? QStringLiteral("ssh-keygen")
                                                              : QStringLiteral("gpg")};
        if (n == u"defaultkeycommand")
            return {OffKind::single, {}};
        return {};
    }
    // Signing and checking signatures start the signing program.
    if (plain && ((s == u"commit" && n == u"gpgsign") || (s == u"tag" && n == u"gpgsign") ||
                  (s == u"tag" && n == u"forcesignannotated") || (s == u"push" && n == u"gpgsign") ||
                  (s == u"merge" && n == u"verifysignatures")))
        return {OffKind::single, QStringLiteral("false")};
    if (s == u"filter" && !plain && (n == u"clean" || n == u"smudge" || n == u"process" || n == u"required"))
        return {OffKind::filter, {}};
    if (s == u"diff") {
        if (plain && n == u"external")
            return {OffKind::single, {}};
        if (plain && (n == u"tool" || n == u"guitool"))
            return {OffKind::single, {}};
        if (!plain && (n == u"command" || n == u"textconv"))
            return {OffKind::single, {}};
        return {};
    }
    if (s == u"merge") {
        if (plain && (n == u"tool" || n == u"guitool"))
            return {OffKind::single, {}};
        if (!plain && n == u"driver") {
            // git's own three-way merge, so a file still merges (with conflict markers).
            QString quoted = gitProgram;
            quoted.replace(u'\'', QStringLiteral("'\\''"));
            return {OffKind::single,
                    u'\'' + quoted + QStringLiteral("' merge-file --marker-size=%L %A %O %B")};
        }
        return {};
    }
    if ((s == u"difftool" || s == u"mergetool") && !plain && (n == u"cmd" || n == u"path"))
        return {OffKind::single, {}};
    if (s == u"remote" && !plain) {
        if (n == u"uploadpack" || n == u"receivepack")
            return {OffKind::remoteProgram, {}};
        return {};
    }
    if (s == u"protocol" && n == u"allow")
        return {OffKind::protocol, {}};
    if ((s == u"include" && plain && n == u"path") || (s == u"includeif" && !plain && n == u"path"))
        return {OffKind::include, {}};
    if (s == u"interactive" && plain && n == u"difffilter")
        return {OffKind::single, {}};
    if ((s == u"web" && plain && n == u"browser") ||
        ((s == u"browser" || s == u"man") && !plain && (n == u"cmd" || n == u"path")) ||
        (s == u"man" && plain && n == u"viewer"))
        return {OffKind::single, {}};
    // A cookie file that git writes back could be any file of the user's.
    if (s == u"http" && n == u"savecookies")
        return {OffKind::single, QStringLiteral("false")};
    return {};
}

// git's transports and who may use them when nothing is configured.
const QList<std::pair<QString, QString>>& defaultProtocolPolicy() {
    static const QList<std::pair<QString, QString>> policy = {
        {QStringLiteral("protocol.allow"), QStringLiteral("user")},
        {QStringLiteral("protocol.http.allow"), QStringLiteral("always")},
        {QStringLiteral("protocol.https.allow"), QStringLiteral("always")},
        {QStringLiteral("protocol.git.allow"), QStringLiteral("always")},
        {QStringLiteral("protocol.ssh.allow"), QStringLiteral("always")},
        {QStringLiteral("protocol.file.allow"), QStringLiteral("user")},
        {QStringLiteral("protocol.ext.allow"), QStringLiteral("never")},
    };
    return policy;
}

// A value as one short line: control characters shown, long values cut.
QString shownProgramValue(const std::optional<QString>& value) {
    if (!value)
        return QStringLiteral("(set)");
    QString shown;
    for (const QChar c : *value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
        if (shown.size() > 160)
            return shown.left(160) + QStringLiteral("…");
    }
    return shown;
}

bool insideRepoFolder(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + u'/');
}

QString resolvedRepoFolder(const QString& base, const QString& value) {
    const QString path = QDir::cleanPath(QDir(base).absoluteFilePath(value));
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// "-c" takes the name up to its first "=", and a line break would end it.
bool unreachableKey(const QString& key) {
    return key.contains(u'=') || key.contains(u'\n') || key.contains(QChar(0));
}

} // namespace

const QStringList& hookNames() {
    static const QStringList names = {
        QStringLiteral("applypatch-msg"),
        QStringLiteral("pre-applypatch"),
        QStringLiteral("post-applypatch"),
        QStringLiteral("pre-commit"),
        QStringLiteral("pre-merge-commit"),
        QStringLiteral("prepare-commit-msg"),
        QStringLiteral("commit-msg"),
        QStringLiteral("post-commit"),
        QStringLiteral("pre-rebase"),
        QStringLiteral("post-checkout"),
        QStringLiteral("post-merge"),
        QStringLiteral("pre-push"),
        QStringLiteral("pre-receive"),
        QStringLiteral("update"),
        QStringLiteral("proc-receive"),
        QStringLiteral("post-receive"),
        QStringLiteral("post-update"),
        QStringLiteral("reference-transaction"),
        QStringLiteral("push-to-checkout"),
        QStringLiteral("pre-auto-gc"),
        QStringLiteral("post-rewrite"),
        QStringLiteral("sendemail-validate"),
        QStringLiteral("fsmonitor-watchman"),
        QStringLiteral("p4-changelist"),
        QStringLiteral("p4-prepare-changelist"),
        QStringLiteral("p4-post-changelist"),
        QStringLiteral("p4-pre-submit"),
        QStringLiteral("post-index-change"),
    };
    return names;
}

QList<ConfigEntry> parseConfigList(const QByteArray& output) {
    QList<ConfigEntry> entries;
    const QList<QByteArray> fields = output.split('\0');
    // Each entry is its scope, then its name, a line break and its value (no line break
    // for a name without a value); the output ends with a NUL.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        ConfigEntry entry;
        entry.scope = QString::fromUtf8(fields[i]);
        const QByteArray& rest = fields[i + 1];
        const qsizetype lineBreak = rest.indexOf('\n');
        if (lineBreak < 0) {
            entry.key = QString::fromUtf8(rest);
        } else {
            entry.key = QString::fromUtf8(rest.left(lineBreak));
            entry.value = QString::fromUtf8(rest.mid(lineBreak + 1));
        }
        entries.append(entry);
    }
    return entries;
}

Assessment assess(const Facts& facts) {
    Assessment result;
    result.root = facts.root;

    // The user's own values, by name, in the order git reads them.
    QMap<QString, QStringList> userValues;
    struct Owned {
        QString where; // "" for the repository itself, else "<submodule>: "
        ConfigEntry entry;
    };
    QList<Owned> owned;
    for (const ConfigEntry& entry : facts.config) {
        if (entry.scope == u"local" || entry.scope == u"worktree")
            owned.append({QString(), entry});
        else if (entry.value)
            userValues[entry.key].append(*entry.value);
    }
    if (userValues.contains(QStringLiteral("core.hookspath")))
        result.userHooksPath = userValues.value(QStringLiteral("core.hookspath")).last();
    bool submoduleWorkTreeOutside = false;
    for (const Facts::Submodule& submodule : facts.submodules) {
        for (const ConfigEntry& entry : submodule.config) {
            if (entry.scope != u"local" && entry.scope != u"worktree")
                continue;
            if (entry.key == u"core.worktree") {
                const QString folder = resolvedRepoFolder(submodule.gitDir, entry.value.value_or(QString()));
                if (!insideRepoFolder(folder, facts.root)) {
                    submoduleWorkTreeOutside = true;
                    result.named.append(submodule.name + QStringLiteral(": core.worktree = ") +
                                        shownProgramValue(entry.value) +
                                        QStringLiteral(" (outside this folder)"));
                }
                continue;
            }
            owned.append({submodule.name + QStringLiteral(": "), entry});
        }
    }

    for (const QString& hook : facts.executableHooks)
        result.named.append(QStringLiteral("hook ") + hook);

    QStringList overridden; // names already given a value of their own
    QSet<QString> filters;
    bool protocolsNamed = false;
    bool gitProxyNamed = false;
    bool remoteProgramNamed = false;
    const auto turnOff = [&](const QString& key, const QString& value) {
        if (unreachableKey(key)) {
            if (!result.cannotTurnOff)
                result.cannotTurnOff = key;
            return;
        }
        result.offOptions << QStringLiteral("-c") << key + u'=' + value;
    };
    for (const Owned& item : owned) {
        const ConfigEntry& entry = item.entry;
        const SplitKey key = splitRepoProgramKey(entry.key);
        const ProgramRule rule = programRuleFor(key, facts.gitProgram);
        if (rule.kind == OffKind::none)
            continue;
        if (rule.kind == OffKind::worktree) {
            const QString folder = resolvedRepoFolder(facts.gitDir, entry.value.value_or(QString()));
            if (insideRepoFolder(folder, facts.root))
                continue;
            result.pinWorkTree = true;
            result.named.append(QStringLiteral("core.worktree = ") + shownProgramValue(entry.value) +
                                QStringLiteral(" (outside this folder)"));
            continue;
        }
        result.named.append(item.where + entry.key + QStringLiteral(" = ") + shownProgramValue(entry.value));
        switch (rule.kind) {
        case OffKind::single: {
            if (overridden.contains(entry.key))
                break;
            overridden.append(entry.key);
            const QStringList mine = userValues.value(entry.key);
            turnOff(entry.key, mine.isEmpty() ? rule.neutral : mine.last());
            break;
        }
        case OffKind::helpers:
            if (overridden.contains(entry.key))
                break;
            overridden.append(entry.key);
            // An empty value empties the list; the user's own helpers then come back.
            turnOff(entry.key, QString());
            for (const QString& helper : userValues.value(entry.key))
                turnOff(entry.key, helper);
            break;
        case OffKind::filter:
            filters.insert(key.subsection);
            break;
        case OffKind::protocol:
            protocolsNamed = true;
            if (key.subsection.isEmpty() || overridden.contains(entry.key))
                break;
            overridden.append(entry.key);
            if (std::none_of(defaultProtocolPolicy().cbegin(), defaultProtocolPolicy().cend(),
                             [&](const auto& p) { return p.first == entry.key; })) {
                const QStringList mine = userValues.value(entry.key);
                turnOff(entry.key, mine.isEmpty() ? QStringLiteral("user") : mine.last());
            }
            break;
        case OffKind::gitProxy:
            gitProxyNamed = true;
            break;
        case OffKind::remoteProgram:
            remoteProgramNamed = true;
            break;
        case OffKind::include:
        case OffKind::hooksPath: // replaced for every command of an untrusted repository
        case OffKind::worktree:
        case OffKind::none:
            break;
        }
    }
    QStringList sortedFilters(filters.cbegin(), filters.cend());
    sortedFilters.sort();
    for (const QString& name : sortedFilters) {
        for (const char* part : {"clean", "smudge", "process", "required"}) {
            const QString key = QStringLiteral("filter.%1.%2").arg(name, QLatin1String(part));
            const QStringList mine = userValues.value(key);
            const QString neutral = qstrcmp(part, "required") == 0 ? QStringLiteral("false") : QString();
            turnOff(key, mine.isEmpty() ? neutral : mine.last());
        }
    }
    if (protocolsNamed) {
        for (const auto& [key, neutral] : defaultProtocolPolicy()) {
            const QStringList mine = userValues.value(key);
            turnOff(key, mine.isEmpty() ? neutral : mine.last());
        }
    }
    // The first matching proxy wins and the repository's comes before anything "-c" adds.
    if (gitProxyNamed)
        turnOff(QStringLiteral("protocol.git.allow"), QStringLiteral("never"));
    if (remoteProgramNamed)
        turnOff(QStringLiteral("protocol.file.allow"), QStringLiteral("never"));
    if (submoduleWorkTreeOutside) {
        turnOff(QStringLiteral("diff.ignoreSubmodules"), QStringLiteral("all"));
        turnOff(QStringLiteral("submodule.recurse"), QStringLiteral("false"));
        turnOff(QStringLiteral("fetch.recurseSubmodules"), QStringLiteral("false"));
    }
    return result;
}

QStringList options(const Assessment& assessment, bool trusted, bool reading) {
    QStringList args;
    if (reading)
        args << QStringLiteral("--no-optional-locks");
    if (trusted)
        return args;
    if (assessment.pinWorkTree)
        args << QStringLiteral("--work-tree=") + assessment.root;
    // The repository's hooks never run; the user's own hooks folder does for changes.
    const QString hooks = !reading && assessment.userHooksPath && !assessment.userHooksPath->isEmpty()
                              ? *assessment.userHooksPath
                              : QStringLiteral("/dev/null");
    args << QStringLiteral("-c") << QStringLiteral("core.hooksPath=") + hooks;
    args += assessment.offOptions;
    return args;
}

// MARK: asking git

namespace {

QStringList executableHooksIn(const QString& hooksFolder) {
    QStringList found;
    for (const QString& name : hookNames()) {
        const QFileInfo hook(hooksFolder + u'/' + name);
        if (hook.isFile() && hook.isExecutable())
            found.append(name);
    }
    return found;
}

// Reads settings without letting a bad core.worktree get in the way. (Neither rev-parse nor
// config runs a hook; a hooks folder given here would show in the listing as the user's.)
QStringList gatheringOptions(const QString& root) {
    return {QStringLiteral("--no-optional-locks"), QStringLiteral("--work-tree=") + root};
}

QList<ConfigEntry> configOfGitDir(const QString& gitDir) {
    const GitProcessResult listed =
        GitProcess::run({QStringLiteral("--git-dir=") + gitDir, QStringLiteral("config"),
                         QStringLiteral("--list"), QStringLiteral("--show-scope"), QStringLiteral("-z")},
                        gitDir);
    return listed.succeeded() ? parseConfigList(listed.standardOutput) : QList<ConfigEntry>();
}

// The repositories of submodules: those git keeps under "modules" (nested as deep as they
// go), and those whose ".git" folder sits in the work tree.
QStringList submoduleGitDirs(const QString& root, const QString& commonDir) {
    QStringList found;
    QStringList pending = {commonDir + QStringLiteral("/modules")};
    while (!pending.isEmpty() && found.size() < 256) {
        const QString folder = pending.takeFirst();
        const QFileInfo info(folder);
        if (!info.isDir() || info.isSymLink())
            continue;
        if (QFileInfo(folder + QStringLiteral("/HEAD")).isFile() &&
            QFileInfo(folder + QStringLiteral("/config")).isFile()) {
            found.append(folder);
            pending.append(folder + QStringLiteral("/modules"));
            continue;
        }
        for (const QString& child : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            pending.append(folder + u'/' + child);
    }
    if (QFileInfo(root + QStringLiteral("/.gitmodules")).isFile()) {
        const GitProcessResult paths = GitProcess::run(
            {QStringLiteral("config"), QStringLiteral("--file"), QStringLiteral(".gitmodules"),
             QStringLiteral("-z"), QStringLiteral("--get-regexp"), QStringLiteral("^submodule\\..*\\.path$")},
            root);
        if (paths.succeeded()) {
            for (const QByteArray& record : paths.standardOutput.split('\0')) {
                const qsizetype lineBreak = record.indexOf('\n');
                if (lineBreak < 0)
                    continue;
                const QString path =
                    QDir::cleanPath(root + u'/' + QString::fromUtf8(record.mid(lineBreak + 1)));
                const QString gitDir = path + QStringLiteral("/.git");
                if (insideRepoFolder(path, root) && path != root && QFileInfo(gitDir).isDir() &&
                    !QFileInfo(gitDir).isSymLink() && !found.contains(gitDir))
                    found.append(gitDir);
            }
        }
    }
    return found;
}

} // namespace

Facts gather(const QString& root) {
    Facts facts;
    facts.root = root;
    facts.gitProgram = GitProcess::findGit();
    facts.gitDir = root + QStringLiteral("/.git");
    QString commonDir = facts.gitDir;
    const GitProcessResult dirs =
        GitProcess::run(gatheringOptions(root) +
                            QStringList{QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"),
                                        QStringLiteral("--git-dir"), QStringLiteral("--git-common-dir")},
                        root);
    if (dirs.succeeded()) {
        const QStringList lines = QString::fromUtf8(dirs.standardOutput).split(u'\n', Qt::SkipEmptyParts);
        if (lines.size() == 2) {
            facts.gitDir = lines[0];
            commonDir = lines[1];
        }
    }
    const GitProcessResult listed = GitProcess::run(
        gatheringOptions(root) + QStringList{QStringLiteral("config"), QStringLiteral("--list"),
                                             QStringLiteral("--show-scope"), QStringLiteral("-z")},
        root);
    if (listed.succeeded())
        facts.config = parseConfigList(listed.standardOutput);
    bool hooksFolderSet = false;
    for (const ConfigEntry& entry : facts.config)
        hooksFolderSet = hooksFolderSet || entry.key == u"core.hookspath";
    // With a hooks folder set anywhere, git does not look in the repository's own.
    if (!hooksFolderSet)
        facts.executableHooks = executableHooksIn(commonDir + QStringLiteral("/hooks"));
    for (const QString& gitDir : submoduleGitDirs(root, commonDir)) {
        Facts::Submodule submodule;
        submodule.gitDir = gitDir;
        submodule.name = QDir(root).relativeFilePath(gitDir);
        submodule.config = configOfGitDir(gitDir);
        if (!hooksFolderSet) {
            for (const QString& hook : executableHooksIn(gitDir + QStringLiteral("/hooks")))
                facts.executableHooks.append(submodule.name + QStringLiteral(": ") + hook);
        }
        facts.submodules.append(submodule);
    }
    return facts;
}

} // namespace RepositoryPrograms
