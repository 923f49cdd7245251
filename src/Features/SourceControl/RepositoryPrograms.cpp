/*
 * Finds the settings and files of a repository that could make git start a program, and works out
 * the "-c" options that turn those settings off. assess resolves the folder and hands it to
 * Examiner. Examiner walks .git and reads every configuration file through git, following includes
 * itself. It also checks hooks, borrowed object stores, linked work trees and submodules. Along
 * the way it collects the unusual lines to show, and git's answers with their stamps, so that a
 * later assess can reuse them. Examiner::finish adds the user's own settings and passes everything
 * to neutralise, and options turns the resulting Assessment into the arguments of one git command.
 */
#include "RepositoryPrograms.h"

#include "GitProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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

// What programRuleFor decides for one setting: how it is turned off and, for OffKind::single, the
// value used when the user has none of their own. An empty neutral gives "key=" on the command
// line.
struct ProgramRule {
    OffKind kind = OffKind::none;
    QString neutral;
};

// A key cut at its first and last dots, so any dots inside the subsection stay in it:
// "filter.a.b.clean" gives section "filter", subsection "a.b" and name "clean".
struct SplitKey {
    QString section, subsection, name;
};

// Nothing is lowered here; the rules compare against lower-case section and variable names, as
// git's list prints them. A key without a dot is all section.
SplitKey splitRepoProgramKey(const QString& key) {
    const qsizetype first = key.indexOf(u'.');
    const qsizetype last = key.lastIndexOf(u'.');
    if (first < 0)
        return {key, {}, {}};
    // With exactly one dot there is no subsection: "core.editor" has its dot at 4 both times and
    // gives {"core", "", "editor"}.
    if (first == last)
        return {key.left(first), {}, key.mid(last + 1)};
    return {key.left(first), key.mid(first + 1, last - first - 1), key.mid(last + 1)};
}

// Maps a split key to how it is turned off, and anything not named here to OffKind::none.
// gitProgram is used only for merge drivers, whose neutral value runs git itself.
ProgramRule programRuleFor(const SplitKey& k, const QString& gitProgram) {
    const QString& s = k.section;
    const QString& n = k.name;
    // "plain" means the key has no subsection, such as "core.editor" as against "gpg.ssh.program".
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
        // Every other plain core setting names no program here.
        return {};
    }
    if (s == u"sequence" && plain && n == u"editor")
        return {OffKind::single, QStringLiteral(":")};
    // Every key of the pager section is set to false, so that command runs without a pager.
    if (s == u"pager")
        return {OffKind::single, QStringLiteral("false")};
    // Matches credential.helper with or without a URL subsection; the list is emptied and refilled
    // in neutralise.
    if (s == u"credential" && n == u"helper")
        return {OffKind::helpers, {}};
    if (s == u"gpg") {
        if (plain && n == u"program")
            return {OffKind::single, QStringLiteral("gpg")};
        // gpg.<format>.program goes back to the usual program of that format: x509 gives "gpgsm",
        // ssh gives "ssh-keygen" and any other format gives "gpg".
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
    // Any of these four parts marks the whole driver; neutralise later sets all four parts of each
    // driver that was named.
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
        // merge.<driver>.driver becomes git's own merge-file, run with git's merge-driver
        // placeholders for the marker size and the current, ancestor and other versions.
        if (!plain && n == u"driver") {
            // git's own three-way merge, so a file still merges (with conflict markers).
            QString quoted = gitProgram;
            // Each single quote becomes '\'' so that the path stays one single-quoted shell word:
            // /opt/it's/git becomes '/opt/it'\''s/git'.
            quoted.replace(u'\'', QStringLiteral("'\\''"));
            return {OffKind::single,
                    u'\'' + quoted + QStringLiteral("' merge-file --marker-size=%L %A %O %B")};
        }
        return {};
    }
    if ((s == u"difftool" || s == u"mergetool") && !plain && (n == u"cmd" || n == u"path"))
        return {OffKind::single, {}};
    // remote.<name>.uploadpack and remote.<name>.receivepack name the programs that a local
    // transport runs.
    if (s == u"remote" && !plain) {
        if (n == u"uploadpack" || n == u"receivepack")
            return {OffKind::remoteProgram, {}};
        return {};
    }
    // Matches both protocol.allow and protocol.<name>.allow.
    if (s == u"protocol" && n == u"allow")
        return {OffKind::protocol, {}};
    // include.path and includeIf.<condition>.path pull in another file. Their entries are read in
    // readConfig, and nothing is turned off for the include itself.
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
    // All other settings name no program.
    return {};
}

// git's transports and who may use them when nothing is configured.
const QList<std::pair<QString, QString>>& defaultProtocolPolicy() {
    // Built once. neutralise uses it both to tell whether a protocol key is one of git's own
    // transports and to put all seven back in this order.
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

// "-c" takes the name up to its first "=", and a line break would end it.
bool unreachableKey(const QString& key) {
    // Such a key cannot be written as one "-c key=value" argument, so it is reported in
    // cannotTurnOff instead of being turned off.
    return key.contains(u'=') || key.contains(u'\n') || key.contains(QChar(0));
}

} // namespace

// The hook names, built once on the first call.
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

// Parses "git config --list --show-scope -z" output into entries that have a scope, a key and a
// value when there is one.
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
        // A key without a line break has no value, and entry.value is left unset, not set to an
        // empty text.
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

// Turns the repository's own program-naming settings into "-c" options. Entries of scope local or
// worktree, from the repository and from each submodule, are the ones turned off. Entries of every
// other scope belong to the user and give the value that is put back, so the user's own program
// still runs.
Assessment neutralise(const Facts& facts) {
    Assessment result;
    result.root = facts.root;

    // The user's own values, by name, in the order git reads them.
    QMap<QString, QStringList> userValues;
    // One entry to look at, with a text that says where it came from.
    struct Owned {
        QString where; // "" for the repository itself, else "<submodule>: "
        ConfigEntry entry;
    };
    QList<Owned> owned;
    // User entries without a value are not kept, since nothing could be put back from them.
    for (const ConfigEntry& entry : facts.config) {
        if (entry.scope == u"local" || entry.scope == u"worktree")
            owned.append({QString(), entry});
        else if (entry.value)
            userValues[entry.key].append(*entry.value);
    }
    // Only the submodules' own entries are taken; their user scopes are the same user settings
    // already held in facts.config.
    for (const Facts::Submodule& submodule : facts.submodules) {
        for (const ConfigEntry& entry : submodule.config) {
            if (entry.scope == u"local" || entry.scope == u"worktree")
                owned.append({submodule.name + QStringLiteral(": "), entry});
        }
    }

    // Each name is handled once, even when several files of the repository set it.
    QStringList overridden; // names already given a value of their own
    QSet<QString> filters;
    bool protocolsNamed = false;
    bool gitProxyNamed = false;
    bool remoteProgramNamed = false;
    // Only the first key that cannot be passed is kept in cannotTurnOff, and no option is added
    // for any such key.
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
        // core.worktree gives no option, because options pins the work tree with --work-tree.
        if (rule.kind == OffKind::worktree)
            continue; // the work tree is pinned
        switch (rule.kind) {
        case OffKind::single: {
            if (overridden.contains(entry.key))
                break;
            overridden.append(entry.key);
            const QStringList mine = userValues.value(entry.key);
            // git takes the last value of a single-valued setting, so the user's last one is used.
            // With a user core.pager of "less" and a repository core.pager of "x", this adds "-c"
            // "core.pager=less".
            turnOff(entry.key, mine.isEmpty() ? rule.neutral : mine.last());
            break;
        }
        // With a user helper "store", this gives "-c credential.helper=" and then "-c
        // credential.helper=store".
        case OffKind::helpers:
            if (overridden.contains(entry.key))
                break;
            overridden.append(entry.key);
            // An empty value empties the list; the user's own helpers then come back.
            turnOff(entry.key, QString());
            for (const QString& helper : userValues.value(entry.key))
                turnOff(entry.key, helper);
            break;
        // Only the driver's name is kept; its four parts are set after the loop, once for each
        // driver.
        case OffKind::filter:
            filters.insert(key.subsection);
            break;
        // Any protocol key makes the whole default policy be set again after the loop. Only a
        // protocol.<name>.allow outside git's defaults gets its own option here:
        // protocol.foo.allow=always becomes "user" unless the user set that key.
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
        // hooksPath needs no option here, because options always sets core.hooksPath=/dev/null for
        // such a repository.
        case OffKind::include:
        case OffKind::hooksPath: // replaced for every command of an untrusted repository
        case OffKind::worktree:
        case OffKind::none:
            break;
        }
    }
    // Sorted, because the order of a QSet is not fixed, so the options come out in the same order
    // on every run.
    QStringList sortedFilters(filters.cbegin(), filters.cend());
    sortedFilters.sort();
    for (const QString& name : sortedFilters) {
        for (const char* part : {"clean", "smudge", "process", "required"}) {
            const QString key = QStringLiteral("filter.%1.%2").arg(name, QLatin1String(part));
            const QStringList mine = userValues.value(key);
            // "required" goes back to false, and clean, smudge and process go back to empty, which
            // runs no program.
            const QString neutral = qstrcmp(part, "required") == 0 ? QStringLiteral("false") : QString();
            turnOff(key, mine.isEmpty() ? neutral : mine.last());
        }
    }
    // These come after any options the loop gave a default protocol key, so they are the values
    // git uses.
    if (protocolsNamed) {
        for (const auto& [key, neutral] : defaultProtocolPolicy()) {
            const QStringList mine = userValues.value(key);
            turnOff(key, mine.isEmpty() ? neutral : mine.last());
        }
    }
    // The first matching proxy wins and the repository's comes before anything "-c" adds.
    if (gitProxyNamed)
        turnOff(QStringLiteral("protocol.git.allow"), QStringLiteral("never"));
    // remote.*.uploadpack and remote.*.receivepack are met by refusing the file transport.
    if (remoteProgramNamed)
        turnOff(QStringLiteral("protocol.file.allow"), QStringLiteral("never"));
    return result;
}

// MARK: what is plain

bool isDataOnlyKey(const QString& key) {
    // A setting that names only data, listed here, gives no note in readConfig. Plain keys come
    // from a small core list, extensions, user and init.defaultbranch. Keys with a subsection come
    // from remote, branch and submodule. A core key with a subsection is never data-only.
    const SplitKey k = splitRepoProgramKey(key);
    const QString& s = k.section;
    const QString& n = k.name;
    if (k.subsection.isEmpty()) {
        static const QStringList core = {
            QStringLiteral("repositoryformatversion"),
            QStringLiteral("bare"),
            QStringLiteral("filemode"),
            QStringLiteral("logallrefupdates"),
            QStringLiteral("ignorecase"),
            QStringLiteral("symlinks"),
            QStringLiteral("precomposeunicode"),
        };
        return (s == u"core" && core.contains(n)) ||
               (s == u"extensions" && (n == u"objectformat" || n == u"worktreeconfig")) ||
               (s == u"user" && (n == u"name" || n == u"email")) || (s == u"init" && n == u"defaultbranch");
    }
    return (s == u"remote" && (n == u"url" || n == u"pushurl" || n == u"fetch")) ||
           (s == u"branch" && (n == u"remote" || n == u"merge" || n == u"rebase")) ||
           (s == u"submodule" && (n == u"url" || n == u"active"));
}

QString visible(const QString& text, qsizetype limit) {
    QString shown;
    qsizetype characters = 0;
    // The loop goes over UTF-16 units, so a character outside the basic plane counts as two.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        QString piece;
        if (u == u'\n')
            piece = QStringLiteral("\\n");
        else if (u == u'\r')
            piece = QStringLiteral("\\r");
        else if (u == u'\t')
            piece = QStringLiteral("\\t");
        else if (u == u'"' || u == u'\\')
            piece = QString(QLatin1Char('\\')) + c;
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x061c || u == 0x200e || u == 0x200f ||
                 (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0x2028 || u == 0x2029 ||
                 u == 0xfeff || c.category() == QChar::Other_Format ||
                 c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            piece = QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            piece = c;
        // The limit counts source characters, not the escaped output. visible("a\nb", 2) keeps "a"
        // and "\n", then stops at "b" and returns the two kept pieces followed by "…".
        if (characters + 1 > limit)
            return shown + QStringLiteral("…");
        shown += piece;
        ++characters;
    }
    return shown;
}

namespace {

// Files larger than this are not read: no real configuration or gitdir file comes near it.
constexpr qint64 largestConfigFile = 4 * 1024 * 1024;
// How many entries of ".git" (outside its object stores) are looked at before giving up.
constexpr int largestGitFolderWalk = 200000;
// git itself follows includes ten deep.
constexpr int deepestInclude = 10;

// Every path and value in the list is shown this way, escaped and in double quotes.
QString quoted(const QString& text) {
    return u'"' + visible(text) + u'"';
}

// The bytes of a regular file, or why there are none. Opening never waits for a writer (a
// FIFO), and the type is taken from what was opened.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 largest, QString* problem) {
    // O_NONBLOCK lets a FIFO open without waiting for a writer. O_NOCTTY keeps a terminal from
    // becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *problem = QStringLiteral("cannot be read");
        return std::nullopt;
    }
    struct stat st = {};
    std::optional<QByteArray> result;
    // fstat looks at the descriptor already opened, so the type and size checked belong to the
    // file that is then read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *problem = QStringLiteral("is not a regular file");
    } else if (st.st_size > largest) {
        *problem = QStringLiteral("is too large to check");
    } else {
        QByteArray bytes;
        char buffer[65536];
        // Reads until end of file, retrying when a signal breaks the read, and stops once more
        // than `largest` bytes are held. This bounds a file that grew after fstat.
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(buffer, n);
            if (bytes.size() > largest)
                break;
        }
        // A file that grew past the limit while it was read is reported as too large, and no bytes
        // are returned.
        if (bytes.size() > largest)
            *problem = QStringLiteral("is too large to check");
        else
            result = bytes;
    }
    ::close(fd);
    return result;
}

// The kind of a directory entry as lstat sees it; `none` when there is no entry.
enum class EntryType { none, regular, folder, link, other };

// lstat does not follow a link, so a link is reported as a link whatever it leads to.
EntryType typeOf(const QString& path) {
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return EntryType::none;
    if (S_ISLNK(st.st_mode))
        return EntryType::link;
    if (S_ISDIR(st.st_mode))
        return EntryType::folder;
    if (S_ISREG(st.st_mode))
        return EntryType::regular;
    return EntryType::other;
}

// readlink puts no NUL at the end, so its length n is used. At most 4096 bytes of the target are
// kept, and an empty text comes back on failure.
QString linkTarget(const QString& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, n));
}

// `path` with every link and ".." resolved as the file system does (a ".." after a link goes
// up from where the link leads); none when it does not exist.
std::optional<QString> physical(const QString& path) {
    // With a null buffer realpath allocates the result, which is copied and then freed.
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    const QString result = QFile::decodeName(resolved);
    ::free(resolved);
    return result;
}

// `value` (absolute, or relative to `base`) resolved; a relative value is joined as text
// only, never cleaned, so that its ".." follow links as git's would.
std::optional<QString> physicalFrom(const QString& base, const QString& value) {
    // An empty value resolves to nothing, rather than to `base` itself.
    if (value.isEmpty())
        return std::nullopt;
    return physical(value.startsWith(u'/') ? value : base + u'/' + value);
}

// As physicalFrom, for a path that need not exist: its longest part that exists is resolved,
// and the rest, which holds no link, is cleaned as text.
std::optional<QString> physicalAsFarAsItExists(const QString& base, const QString& value) {
    // For example, base "/r/.git/worktrees/w" and value "../../../wt/.git" where wt is missing:
    // ".git" and then "wt" move into rest. "/r/.git/worktrees/w/../../.." resolves to "/r", and
    // the result is "/r/wt/.git".
    if (value.isEmpty())
        return std::nullopt;
    QString existing = value.startsWith(u'/') ? value : base + u'/' + value;
    QString rest;
    for (;;) {
        if (const std::optional<QString> real = physical(existing))
            return rest.isEmpty() ? *real : QDir::cleanPath(*real + u'/' + rest);
        const qsizetype slash = existing.lastIndexOf(u'/');
        // Once only the first part of the path is left, and nothing of it exists, the whole path
        // is cleaned as text from the root.
        if (slash <= 0)
            return QDir::cleanPath(u'/' + existing.mid(slash + 1) +
                                   (rest.isEmpty() ? QString() : u'/' + rest));
        rest = rest.isEmpty() ? existing.mid(slash + 1) : existing.mid(slash + 1) + u'/' + rest;
        existing = existing.left(slash);
    }
}

// Compares whole path parts, so "/r2" is not inside "/r", and the root folder holds every absolute
// path.
bool inside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder == u"/" ? folder : folder + u'/');
}

// Runs git for reading a configuration given on its standard input; it runs from the root
// folder, so it finds no repository and reads no file of its own.
Assessment::Answer listConfiguration(const QByteArray& bytes) {
    // --no-includes leaves includes to readConfig, which follows them itself, and "--file -" makes
    // git read the bytes from standard input.
    const GitProcessResult listed = GitProcess::run(
        {QStringLiteral("config"), QStringLiteral("--no-includes"), QStringLiteral("--file"),
         QStringLiteral("-"), QStringLiteral("--list"), QStringLiteral("-z")},
        QDir::rootPath(), bytes, {{QStringLiteral("GIT_CEILING_DIRECTORIES"), QStringLiteral("/")}});
    // On failure the output holds git's failure message, whose first line configFromBytes passes
    // on as the error.
    return {bytes, listed.succeeded() ? listed.standardOutput : listed.failureMessage().toUtf8(),
            listed.succeeded()};
}

// Parses "--list -z" output without scopes. Every entry is marked "local" because it belongs to
// the repository, and the empty record after the last NUL is skipped.
QList<ConfigEntry> entriesOf(const QByteArray& output) {
    QList<ConfigEntry> entries;
    for (const QByteArray& record : output.split('\0')) {
        if (record.isEmpty())
            continue;
        ConfigEntry entry;
        entry.scope = QStringLiteral("local");
        const qsizetype lineBreak = record.indexOf('\n');
        entry.key = QString::fromUtf8(lineBreak < 0 ? record : record.left(lineBreak));
        if (lineBreak >= 0)
            entry.value = QString::fromUtf8(record.mid(lineBreak + 1));
        entries.append(entry);
    }
    return entries;
}

// When and how a file last changed, as far as its status tells.
QByteArray stampOf(const QString& path) {
    // stat follows links. The inode, size, and change and status times down to nanoseconds all go
    // into the stamp, so a file replaced or rewritten within the same second still gets a new
    // stamp. A file that is not there gives "none".
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArrayLiteral("none");
    return QByteArray::number(qint64(st.st_ino)) + ':' + QByteArray::number(qint64(st.st_size)) + ':' +
           QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(qint64(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_ctim.tv_nsec));
}

// Used once: it is built for a resolved root, then run() examines the repository. The notes, the
// entries read, the submodules, the walk count and m_gitMayRun build up across all its methods.
class Examiner {
public:
    Examiner(const QString& root, const Assessment* previous) : m_root(root), m_previous(previous) {}

    Assessment run();

private:
    // A path as the list shows it: from the folder where it is inside, else whole.
    QString shownPath(const QString& path) const {
        // With root "/r", "/r/.git/hooks/x" is shown as ".git/hooks/x" in quotes. When the root is
        // "/", no extra slash is skipped.
        if (path != m_root && inside(path, m_root))
            return quoted(path.mid(m_root.size() + (m_root == u"/" ? 0 : 1)));
        return quoted(path);
    }
    // A line already noted is not added again, so lines stay in the order first seen.
    void note(const QString& line) {
        if (!m_unusual.contains(line))
            m_unusual.append(line);
    }
    // Reads one configuration file and what it includes; `where` prefixes each line (a
    // submodule's name), `allowWorkTreeFrom` is the git folder whose core.worktree may point
    // inside the folder (submodules keep theirs there).
    void readConfig(const QString& path, const QString& where, int depth, QList<ConfigEntry>* into,
                    const std::optional<QString>& allowWorkTreeFrom = std::nullopt);
    void walkGitFolder(const QString& folder, const QStringList& objectStores);
    void checkHooks(const QString& folder, const QString& where);
    void checkAlternates(const QString& objects, const QString& where);
    // A repository of a submodule, found at `gitDir` (`name` says where).
    void examineSubmodule(const QString& name, const QString& gitDir);
    // The linked work trees the repository keeps in `common`: git reads and writes in each.
    void checkLinkedWorkTrees(const QString& common, const QString& where);
    QStringList submodulePaths();
    // Reads the configuration of a git folder that ".git" leads to.
    void readElsewhere(const QString& gitDir);
    Assessment finish();

    // git's answer to `key`, asked again only when `stamp` differs from the last time.
    Assessment::Answer ask(const QString& key, const QByteArray& stamp,
                           const std::function<Assessment::Answer()>& asking) {
        // A kept answer is used only when both its key and its stamp match. Each answer, kept or
        // new, goes into m_answers, so a key not asked this time is not carried on to the next
        // assessment.
        if (m_previous) {
            const auto kept = m_previous->answers.constFind(key);
            if (kept != m_previous->answers.cend() && kept->stamp == stamp) {
                m_answers.insert(key, *kept);
                return *kept;
            }
        }
        Assessment::Answer answer = asking();
        answer.stamp = stamp;
        m_answers.insert(key, answer);
        return answer;
    }
    // The key is the SHA-256 of the bytes and the stamp is the bytes themselves. The same contents
    // therefore share one answer, and any change asks git again.
    QList<ConfigEntry> configFromBytes(const QByteArray& bytes, bool* readable, QString* error) {
        const Assessment::Answer answer =
            ask(QStringLiteral("config:") +
                    QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
                bytes, [&] { return listConfiguration(bytes); });
        *readable = answer.succeeded;
        if (!answer.succeeded) {
            *error = QString::fromUtf8(answer.output).section(u'\n', 0, 0);
            return {};
        }
        return entriesOf(answer.output);
    }

    QString m_root;
    const Assessment* m_previous = nullptr;
    // The answers of this run, handed on in the Assessment for the next one.
    QHash<QString, Assessment::Answer> m_answers;
    QStringList m_unusual;
    // The entries of the repository's own files and of what ".git" leads to, in reading order,
    // includes in place.
    QList<ConfigEntry> m_config;
    QList<Facts::Submodule> m_submodules;
    // The git folders of submodules already examined, which keeps each from being examined twice.
    QStringList m_examinedGitDirs;
    // The entries counted over every walkGitFolder call together, against largestGitFolderWalk.
    int m_walked = 0;
    bool m_gitMayRun = true; // false once something could make git wait
};

// A file that cannot be read, or that git cannot parse, makes m_gitMayRun false. git would read it
// too, so it is noted instead of its entries.
void Examiner::readConfig(const QString& path, const QString& where, int depth, QList<ConfigEntry>* into,
                          const std::optional<QString>& allowWorkTreeFrom) {
    QString problem;
    const std::optional<QByteArray> bytes = readRegularFile(path, largestConfigFile, &problem);
    if (!bytes) {
        m_gitMayRun = false;
        note(where + QStringLiteral("configuration file %1 %2").arg(shownPath(path), problem));
        return;
    }
    bool readable = false;
    QString error;
    const QList<ConfigEntry> entries = configFromBytes(*bytes, &readable, &error);
    if (!readable) {
        m_gitMayRun = false;
        note(where +
             QStringLiteral("configuration file %1 cannot be read: %2").arg(shownPath(path), quoted(error)));
        return;
    }
    const bool ownFile = depth == 0;
    const QString from = ownFile ? QString() : QStringLiteral(" (in %1)").arg(shownPath(path));
    for (const ConfigEntry& entry : entries) {
        // Every entry is kept, data-only ones too, so neutralise sees all that git reads.
        into->append(entry);
        if (isDataOnlyKey(entry.key))
            continue;
        // A submodule's core.worktree that resolves inside the root is expected and gets no note.
        if (allowWorkTreeFrom && entry.key == u"core.worktree" && entry.value) {
            const std::optional<QString> workTree = physicalFrom(*allowWorkTreeFrom, *entry.value);
            if (workTree && inside(*workTree, m_root))
                continue;
        }
        QString line = where + QStringLiteral("setting %1").arg(quoted(entry.key));
        line +=
            entry.value ? QStringLiteral(" = %1").arg(quoted(*entry.value)) : QStringLiteral(" (no value)");
        note(line + from);
        const SplitKey key = splitRepoProgramKey(entry.key);
        const bool include =
            (key.section == u"include" && key.subsection.isEmpty() && key.name == u"path") ||
            (key.section == u"includeif" && !key.subsection.isEmpty() && key.name == u"path");
        if (include && entry.value && !entry.value->isEmpty()) {
            if (depth >= deepestInclude) {
                note(where + QStringLiteral("includes nested more than %1 deep").arg(deepestInclude));
                continue;
            }
            // "~/" starts from the home folder, and a relative include is taken from the folder of
            // the file that includes it.
            QString target = *entry.value;
            if (target.startsWith(QStringLiteral("~/")))
                target = QDir::homePath() + target.mid(1);
            else if (!target.startsWith(u'/'))
                target = QFileInfo(path).path() + u'/' + target;
            // The include's own entry is already noted and kept, so a missing target only leaves
            // out the entries it would add.
            if (typeOf(target) == EntryType::none)
                continue; // git skips an include that does not exist
            // Included entries go in straight after the include entry, the order in which git
            // reads them. allowWorkTreeFrom is not passed on to them.
            readConfig(target, where, depth + 1, into);
        }
        // A relative hooks path is taken from the root, and the executable files in that folder
        // are noted as hooks.
        if (key.section == u"core" && key.subsection.isEmpty() && key.name == u"hookspath" && entry.value) {
            QString folder = *entry.value;
            if (folder.startsWith(QStringLiteral("~/")))
                folder = QDir::homePath() + folder.mid(1);
            else if (!folder.startsWith(u'/'))
                folder = m_root + u'/' + folder;
            checkHooks(folder, where);
        }
    }
}

// Depth-first, with a list used as a stack. Links are noted and not followed, because typeOf uses
// lstat. Anything other than a regular file, folder or link stops git from running.
void Examiner::walkGitFolder(const QString& folder, const QStringList& objectStores) {
    QStringList pending = {folder};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        const QStringList names =
            QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            // The budget is shared with every earlier walk, and once it is used up this walk ends
            // with one note.
            if (++m_walked > largestGitFolderWalk) {
                note(QStringLiteral(".git holds too many files to check"));
                return;
            }
            const QString path = current + u'/' + name;
            switch (typeOf(path)) {
            case EntryType::link:
                note(QStringLiteral("link %1 -> %2").arg(shownPath(path), quoted(linkTarget(path))));
                break;
            case EntryType::folder:
                // Object stores are left out: those of the repository, and those of the
                // submodule repositories git keeps inside it.
                if (!objectStores.contains(path) &&
                    !(name == u"objects" && current.contains(QStringLiteral("/modules/")) &&
                      typeOf(current + QStringLiteral("/HEAD")) == EntryType::regular &&
                      typeOf(current + QStringLiteral("/config")) == EntryType::regular))
                    pending.append(path);
                break;
            // A FIFO, socket or device could make git wait, so m_gitMayRun becomes false.
            case EntryType::other:
                m_gitMayRun = false;
                note(QStringLiteral("%1 is not a regular file or folder").arg(shownPath(path)));
                break;
            case EntryType::regular:
            case EntryType::none:
                break;
            }
        }
    }
}

void Examiner::checkHooks(const QString& folder, const QString& where) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (name.endsWith(QStringLiteral(".sample")))
            continue; // git never runs these
        const QFileInfo hook(folder + u'/' + name);
        if (hook.isFile() && hook.isExecutable())
            note(where + QStringLiteral("hook %1").arg(shownPath(hook.absoluteFilePath())));
    }
}

// Each line of info/alternates that is not blank or a comment names an object folder, a relative
// one being taken from `objects`. A folder that resolves outside the root, or does not resolve at
// all, is noted.
void Examiner::checkAlternates(const QString& objects, const QString& where) {
    const QString file = objects + QStringLiteral("/info/alternates");
    if (typeOf(file) == EntryType::none)
        return;
    QString problem;
    const std::optional<QByteArray> bytes = readRegularFile(file, largestConfigFile, &problem);
    if (!bytes) {
        m_gitMayRun = false;
        note(where + QStringLiteral("%1 %2").arg(shownPath(file), problem));
        return;
    }
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const std::optional<QString> store = physicalFrom(objects, line);
        if (!store || !inside(*store, m_root))
            note(where +
                 QStringLiteral("objects borrowed from elsewhere: %1").arg(quoted(store.value_or(line))));
    }
}

// A git folder already examined, perhaps reached through both .git/modules and the work tree, is
// skipped.
void Examiner::examineSubmodule(const QString& name, const QString& gitDir) {
    if (m_examinedGitDirs.contains(gitDir))
        return;
    m_examinedGitDirs.append(gitDir);
    const QString where = QStringLiteral("submodule %1: ").arg(quoted(name));
    Facts::Submodule submodule;
    submodule.name = name;
    submodule.gitDir = gitDir;
    // Folders under root/.git were already walked by run, so only a git folder elsewhere in the
    // work tree is walked here.
    if (!inside(gitDir, m_root + QStringLiteral("/.git"))) {
        // A repository of its own inside the work tree: its folder is looked at as .git is.
        walkGitFolder(gitDir, {gitDir + QStringLiteral("/objects")});
    }
    // Both files are read with gitDir as the folder whose core.worktree may point inside the root.
    if (typeOf(gitDir + QStringLiteral("/config")) != EntryType::none)
        readConfig(gitDir + QStringLiteral("/config"), where, 0, &submodule.config, gitDir);
    if (typeOf(gitDir + QStringLiteral("/config.worktree")) != EntryType::none)
        readConfig(gitDir + QStringLiteral("/config.worktree"), where, 0, &submodule.config, gitDir);
    checkHooks(gitDir + QStringLiteral("/hooks"), where);
    checkAlternates(gitDir + QStringLiteral("/objects"), where);
    checkLinkedWorkTrees(gitDir, where);
    // A commondir here is only noted; it is not followed.
    if (typeOf(gitDir + QStringLiteral("/commondir")) != EntryType::none)
        note(where + QStringLiteral("shares the git folder named in %1")
                         .arg(shownPath(gitDir + QStringLiteral("/commondir"))));
    m_submodules.append(submodule);
}

// Each folder under worktrees has a "gitdir" and a "commondir" file, read by their first line.
// Each one that leads outside the root is noted.
void Examiner::checkLinkedWorkTrees(const QString& common, const QString& where) {
    const QString folder = common + QStringLiteral("/worktrees");
    if (typeOf(folder) != EntryType::folder)
        return;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString entry = folder + u'/' + name;
        if (typeOf(entry) != EntryType::folder)
            continue; // a link: listed with the other links in .git
        // "gitdir" names the linked work tree's ".git" file; "commondir" leads back here.
        for (const auto& [file, said] :
             {std::pair{QStringLiteral("gitdir"), QStringLiteral("linked work tree %1 lies elsewhere: %2")},
              std::pair{QStringLiteral("commondir"),
                        QStringLiteral("linked work tree %1 has its git folder elsewhere: %2")}}) {
            const QString path = entry + u'/' + file;
            if (typeOf(path) != EntryType::regular)
                continue; // none, or listed as not a regular file by the walk of .git
            QString problem;
            // Only 4096 bytes are allowed, which is enough for the one path these files hold.
            const std::optional<QByteArray> bytes = readRegularFile(path, 4096, &problem);
            if (!bytes) {
                note(where + QStringLiteral("%1 %2").arg(shownPath(path), problem));
                continue;
            }
            const QString named = QString::fromUtf8(*bytes).section(u'\n', 0, 0).trimmed();
            // A relative path is taken from the entry's own folder, and the linked work tree need
            // not still exist.
            const std::optional<QString> real = physicalAsFarAsItExists(entry, named);
            if (!real || !inside(*real, m_root))
                note(where + said.arg(quoted(name), quoted(real.value_or(named))));
        }
    }
}

// The paths that .gitmodules names, together with the submodules the index records, without
// duplicates.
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
            // A .gitmodules that cannot be read or parsed adds no paths and no note.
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
            // Only the records with mode 160000, which are submodules, are kept, so that the
            // stored answer stays small.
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
                // A record reads "<mode> <object> <stage>", a tab and then the path, so the path
                // is what follows the tab.
                const qsizetype tab = record.indexOf('\t');
                if (tab > 0)
                    paths.append(QString::fromUtf8(record.mid(tab + 1)));
            }
        }
    }
    paths.removeDuplicates();
    return paths;
}

// Looks at ".git" first, then the shared git folder, the configuration, hooks and borrowed
// objects, then submodules in .git/modules and in the work tree, and ends in finish.
Assessment Examiner::run() {
    const QString dotGit = m_root + QStringLiteral("/.git");
    // A link or a ".git" file is noted, and the configuration of the folder it leads to is read.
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
    // Anything but a real folder stops here, after readElsewhere when there was somewhere to read.
    if (typeOf(dotGit) != EntryType::folder)
        return finish();

    // Where git keeps the shared part of the repository.
    QString common = dotGit;
    // A commondir inside the root makes that folder the shared one. One outside the root, or
    // unreadable, is noted and the shared folder stays ".git", and only a file that could not be
    // read stops git from running.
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
    // A shared folder elsewhere in the root is walked separately, because the walk of ".git" does
    // not reach it.
    if (common != dotGit && !inside(common, dotGit))
        walkGitFolder(common, {common + QStringLiteral("/objects")});

    // The shared configuration comes from the common folder, but config.worktree belongs to this
    // work tree's own ".git".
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
    // Breadth-first over .git/modules, up to 256 examined submodule git folders.
    while (!pending.isEmpty() && m_examinedGitDirs.size() < 256) {
        const QString folder = pending.takeFirst();
        if (typeOf(folder) != EntryType::folder)
            continue;
        // A folder with regular HEAD and config files is a submodule's git folder, and its own
        // "modules" folder is queued for nested submodules.
        if (typeOf(folder + QStringLiteral("/HEAD")) == EntryType::regular &&
            typeOf(folder + QStringLiteral("/config")) == EntryType::regular) {
            // "modules/a/modules/b" is the submodule "b" of the submodule "a".
            examineSubmodule(
                folder.mid(common.size() + 1).split(QStringLiteral("/modules/")).join(u'/').mid(8), folder);
            pending.append(folder + QStringLiteral("/modules"));
            continue;
        }
        // Any other folder is only a step of a name with slashes, so each of its children is
        // queued.
        for (const QString& child : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            pending.append(folder + u'/' + child);
    }
    // Submodules in the work tree, whose ".git" is a folder or a file naming one.
    for (const QString& path : submodulePaths()) {
        // Paths that are empty, absolute or hold ".." are passed over, so only paths inside the
        // root are looked at.
        if (path.isEmpty() || path.startsWith(u'/') || path.split(u'/').contains(QStringLiteral("..")))
            continue;
        const QString folder = m_root + u'/' + path;
        const QString gitPath = folder + QStringLiteral("/.git");
        switch (typeOf(gitPath)) {
        case EntryType::none:
            break;
        case EntryType::folder:
            // A ".git" folder is examined only when its resolved path lies inside the root.
            if (const std::optional<QString> real = physical(gitPath); real && inside(*real, m_root))
                examineSubmodule(path, *real);
            else
                note(QStringLiteral("submodule %1 lies elsewhere: %2")
                         .arg(quoted(path), quoted(real.value_or(gitPath))));
            break;
        // The first line after "gitdir: " is taken from the submodule's own folder. A file that
        // cannot be read shows its problem in the note.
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
        // A link is noted and not followed.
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

// Used when ".git" is a link or a file: the configuration of the folder it names, and of that
// folder's commondir, goes into m_config. Any of these that cannot be reached stops git from
// running.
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

// Builds the Assessment. When it is plain, no off options are worked out. Otherwise it gathers the
// user's settings through git and passes them, with the repository's, to neutralise.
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
    // The stamp covers the user's usual configuration files and the environment variables that
    // change what git reads. A change to any of them asks git again.
    for (const QString& file :
         {QDir::homePath() + QStringLiteral("/.gitconfig"), xdg + QStringLiteral("/git/config"),
          QStringLiteral("/etc/gitconfig"), qEnvironmentVariable("GIT_CONFIG_GLOBAL"),
          qEnvironmentVariable("GIT_CONFIG_SYSTEM")})
        stamp += file.toUtf8() + '=' + stampOf(file) + '\n';
    stamp += qgetenv("GIT_CONFIG_PARAMETERS") + '\n' + qgetenv("GIT_CONFIG_COUNT") + '\n' +
             qgetenv("GIT_CONFIG_NOSYSTEM");
    const Assessment::Answer users = ask(QStringLiteral("user"), stamp, [] {
        // Run from the root folder with a ceiling there, so git finds no repository and lists only
        // settings from outside the repository, each with its scope.
        const GitProcessResult run =
            GitProcess::run({QStringLiteral("config"), QStringLiteral("--list"),
                             QStringLiteral("--show-scope"), QStringLiteral("-z")},
                            QDir::rootPath(), std::nullopt,
                            {{QStringLiteral("GIT_CEILING_DIRECTORIES"), QStringLiteral("/")}});
        return Assessment::Answer{{}, run.standardOutput, run.succeeded()};
    });
    if (users.succeeded) {
        for (const ConfigEntry& entry : parseConfigList(users.output)) {
            // Local and worktree entries are left out, because the repository's own entries come
            // from m_config.
            if (entry.scope != u"local" && entry.scope != u"worktree")
                facts.config.append(entry);
        }
    }
    // The repository's entries come after the user's, the order in which git reads them.
    facts.config += m_config;
    facts.submodules = m_submodules;
    const Assessment off = neutralise(facts);
    result.offOptions = off.offOptions;
    // A setting that cannot be passed as "-c" is reported before an unreadable file.
    if (off.cannotTurnOff)
        result.cannotTurnOff = QStringLiteral("its setting %1 names a program that cannot be turned off")
                                   .arg(quoted(*off.cannotTurnOff));
    else if (!m_gitMayRun)
        result.cannotTurnOff =
            QStringLiteral("a file git would read is not a regular file or cannot be read");
    // Taken again, because ask has just added the "user" answer.
    result.answers = m_answers;
    return result;
}

} // namespace

// The root is resolved first, so every inside check compares real paths. A previous assessment is
// used only when it was made for that same resolved root.
Assessment assess(const QString& folder, const Assessment* previous) {
    const std::optional<QString> root = physical(folder);
    Assessment result;
    if (!root) {
        result.root = folder;
        result.unusual = {QStringLiteral("the folder %1 cannot be found").arg(quoted(folder))};
        result.cannotTurnOff = QStringLiteral("the folder cannot be found");
        return result;
    }
    // Without a matching previous assessment, git is asked everything again.
    return Examiner(*root, previous && previous->root == *root ? previous : nullptr).run();
}

// --no-optional-locks is added for reads even when the repository is trusted or plain. Every other
// argument is only for a repository that is neither.
QStringList options(const Assessment& assessment, bool trusted, bool reading) {
    QStringList args;
    if (reading)
        args << QStringLiteral("--no-optional-locks");
    if (trusted || assessment.isPlain())
        return args;
    // Pins the git folder and work tree to the root, so whatever ".git" or core.worktree name does
    // not move them.
    args << QStringLiteral("--git-dir=") + assessment.root + QStringLiteral("/.git")
         << QStringLiteral("--work-tree=") + assessment.root;
    args << QStringLiteral("-c") << QStringLiteral("core.hooksPath=/dev/null");
    // The off options come before the protocol ones below. For the same key the later "-c" value
    // is the one git uses, so "never" wins.
    args += assessment.offOptions;
    // Reads reach no other repository (a partial clone would fetch what it lacks) and do not
    // go into submodules, whose own configuration is theirs.
    for (const char* key :
         {"protocol.allow", "protocol.file.allow", "protocol.git.allow", "protocol.ssh.allow",
          "protocol.http.allow", "protocol.https.allow", "protocol.ext.allow"})
        args << QStringLiteral("-c") << QString::fromLatin1(key) + QStringLiteral("=never");
    // Keeps diffs and other commands from going into submodules.
    args << QStringLiteral("-c") << QStringLiteral("diff.ignoreSubmodules=all") << QStringLiteral("-c")
         << QStringLiteral("submodule.recurse=false");
    return args;
}

} // namespace RepositoryPrograms
