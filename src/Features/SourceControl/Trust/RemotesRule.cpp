#include "Examiner.h"

#include "RepositoryLocation.h"

#include <QRegularExpression>

namespace RepositoryPrograms {

namespace {

enum class AddressKind { network, local, program };

// How git reaches an address: over the network, on this machine (a path or "file://"), or
// through a program ("<transport>::<address>", or a scheme git has no transport of its own for).
AddressKind kindOf(const QString& url, QString* path) {
    static const QRegularExpression helper(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*::"));
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    if (helper.match(url).hasMatch())
        return AddressKind::program;
    if (const QRegularExpressionMatch m = scheme.match(url); m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        if (name == u"file") {
            QString rest = url.mid(m.capturedLength());
            if (rest.startsWith(QStringLiteral("localhost/")))
                rest = rest.mid(9);
            *path = rest;
            return AddressKind::local;
        }
        static const QStringList network = {QStringLiteral("http"),    QStringLiteral("https"),
                                            QStringLiteral("ftp"),     QStringLiteral("ftps"),
                                            QStringLiteral("ssh"),     QStringLiteral("git"),
                                            QStringLiteral("git+ssh"), QStringLiteral("ssh+git")};
        return network.contains(name) ? AddressKind::network : AddressKind::program;
    }
    // "host:path" (no "/" before the first ":") is an address git reaches over SSH.
    const qsizetype colon = url.indexOf(u':');
    const qsizetype slash = url.indexOf(u'/');
    if (colon > 0 && (slash < 0 || colon < slash))
        return AddressKind::network;
    *path = url;
    return AddressKind::local;
}

} // namespace

void Examiner::checkRemotes(const Repository& repository, int depth) {
    const QString& where = repository.where;
    QStringList remoteNames;
    for (const ConfigEntry& entry : repository.config) {
        const SplitKey key = splitRepoProgramKey(entry.key);
        if (key.section == u"remote" && !key.subsection.isEmpty())
            remoteNames.append(key.subsection);
    }
    const QString gitsFolder = repository.workTree.isEmpty() ? repository.gitDir : repository.workTree;
    for (const ConfigEntry& entry : repository.config) {
        if (!entry.value)
            continue;
        const SplitKey key = splitRepoProgramKey(entry.key);
        if (key.subsection.isEmpty())
            continue;
        const bool address = key.section == u"remote" && (key.name == u"url" || key.name == u"pushurl");
        // A branch's remote may be an address of its own instead of a remote's name.
        const bool branchAddress = key.section == u"branch" && key.name == u"remote" &&
                                   *entry.value != u"." && !remoteNames.contains(*entry.value);
        if (key.section == u"remote" && key.name == u"fetch") {
            QString spec = *entry.value;
            if (spec.startsWith(u'+'))
                spec = spec.mid(1);
            const qsizetype colon = spec.indexOf(u':');
            const QString destination = colon < 0 ? QString() : spec.mid(colon + 1);
            if (!spec.startsWith(u'^') && !destination.isEmpty() &&
                !destination.startsWith(QStringLiteral("refs/remotes/")))
                note(where + QStringLiteral("remote %1 fetches into %2, outside refs/remotes/")
                                 .arg(quoted(key.subsection), quoted(destination)));
            continue;
        }
        if (!address && !branchAddress)
            continue;
        const QString& url = *entry.value;
        QString path;
        switch (kindOf(url, &path)) {
        case AddressKind::network:
            break;
        case AddressKind::program:
            note(where + QStringLiteral("remote address %1 is reached through a program").arg(quoted(url)));
            break;
        case AddressKind::local: {
            // git goes into a repository on this machine: it is checked like a submodule.
            const std::optional<QString> folder = physicalFrom(gitsFolder, path);
            if (!folder)
                break; // nothing there: git finds nothing to run
            Repository remote;
            remote.remote = true;
            remote.where = where + QStringLiteral("remote %1: ").arg(quoted(url));
            if (isGitDirectory(*folder)) {
                remote.gitDir = *folder;
                remote.home = *folder;
            } else if (const std::optional<QString> gitDir = gitDirectoryOf(*folder)) {
                remote.gitDir = *gitDir;
                remote.workTree = *folder;
                remote.home = *folder;
            } else {
                break; // no repository: git fails before it runs anything there
            }
            examine(remote, depth + 1);
            break;
        }
        }
    }
}

} // namespace RepositoryPrograms
