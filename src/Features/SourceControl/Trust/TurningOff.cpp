#include "ConfigurationText.h"
#include "RepositoryPrograms.h"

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

// "-c" takes the name up to its first "=", and a line break would end it.
bool unreachableKey(const QString& key) {
    return key.contains(u'=') || key.contains(u'\n') || key.contains(QChar(0));
}

} // namespace

Assessment neutralise(const Facts& facts) {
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
    for (const Facts::Submodule& submodule : facts.submodules) {
        for (const ConfigEntry& entry : submodule.config) {
            if (entry.scope == u"local" || entry.scope == u"worktree")
                owned.append({submodule.name + QStringLiteral(": "), entry});
        }
    }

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
        if (rule.kind == OffKind::worktree)
            continue; // the work tree is pinned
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
    return result;
}

} // namespace RepositoryPrograms
