/*
 * Turns one configuration file, and each file it includes, into lines of the unusual list: each
 * key that is not data only is noted with its value, secrets hidden. Entries go into the caller's
 * list in file order, and an included file's entries follow right after the include that names it.
 * Includes are resolved as git would and followed deepestInclude levels at most, and a
 * core.hooksPath folder is handed to checkHooks.
 */
#include "Examiner.h"

#include "Features/SourceControl/RemoteURL.h"

#include <QDir>
#include <QFileInfo>

namespace RepositoryPrograms {

namespace {

// Section and name are compared in lower case, as the listing writes them, so both "include.path"
// and "includeIf.<condition>.path" match.
bool isInclude(const SplitKey& key) {
    return (key.section == u"include" && key.subsection.isEmpty() && key.name == u"path") ||
           (key.section == u"includeif" && !key.subsection.isEmpty() && key.name == u"path");
}

// A value the list shows: a secret that is no address (a header, a password, a token) is
// hidden whole; addresses lose their passwords where the list quotes them.
QString shownValue(const SplitKey& key, const QString& value) {
    const QString name = key.name;
    // A header keeps its name up to the colon, so "Authorization: Bearer x" becomes
    // "Authorization: " followed by the hidden value. Without a colon the whole value is hidden.
    if (name == u"extraheader") {
        const qsizetype colon = value.indexOf(u':');
        return colon < 0 ? RemoteURL::hiddenValue : value.left(colon + 1) + u' ' + RemoteURL::hiddenValue;
    }
    if (name.contains(QStringLiteral("password")) || name.contains(QStringLiteral("token")) ||
        name.contains(QStringLiteral("secret")) || name == u"cookiefile")
        return RemoteURL::hiddenValue;
    return value;
}

} // namespace

void Examiner::readConfig(const QString& path, const Repository& repository, int depth,
                          QList<ConfigEntry>* into) {
    const QString& where = repository.where;
    QString problem;
    const std::optional<QByteArray> bytes = readRegularFile(path, largestConfigFile, &problem);
    if (!bytes) {
        note(where + QStringLiteral("configuration file %1 %2").arg(shownPath(path), problem));
        return;
    }
    bool readable = false;
    QString error;
    const QList<ConfigEntry> entries = configFromBytes(*bytes, &readable, &error);
    if (!readable) {
        note(where +
             QStringLiteral("configuration file %1 cannot be read: %2").arg(shownPath(path), quoted(error)));
        return;
    }
    // Lines about an included file end with " (in <path>)", which tells them apart from the top
    // file's lines.
    const QString from = depth == 0 ? QString() : QStringLiteral(" (in %1)").arg(shownPath(path));
    // git runs in the work tree (a bare repository's own folder): where "/proc/self/cwd" leads.
    const QString gitsFolder = repository.workTree.isEmpty() ? repository.gitDir : repository.workTree;
    for (const ConfigEntry& entry : entries) {
        into->append(entry);
        // Data-only keys still go into `into`, but they raise no line.
        if (isDataOnlyKey(entry.key))
            continue;
        // A submodule's core.worktree that resolves inside the examined folder is expected and not
        // noted.
        if (repository.submodule && entry.key == u"core.worktree" && entry.value) {
            const std::optional<QString> workTree = physicalFrom(repository.gitDir, *entry.value);
            if (workTree && inside(*workTree, m_root))
                continue;
        }
        const SplitKey key = splitRepoProgramKey(entry.key);
        QString line = where + QStringLiteral("setting %1").arg(quoted(entry.key));
        line += entry.value ? QStringLiteral(" = %1").arg(quoted(shownValue(key, *entry.value)))
                            : QStringLiteral(" (no value)");
        note(line + from);
        if (isInclude(key) && entry.value && !entry.value->isEmpty()) {
            // A file at depth deepestInclude has its includes noted, not read, so a file that
            // includes itself stops there.
            if (depth >= deepestInclude) {
                note(where + QStringLiteral("includes nested more than %1 deep").arg(deepestInclude));
                continue;
            }
            // Read as git reads it: "~/" is the home folder, a relative path starts at the
            // including file's folder, and "/proc/self/cwd" is git's own folder.
            QString target = *entry.value;
            if (target.startsWith(QStringLiteral("~/")))
                target = QDir::homePath() + target.mid(1);
            else if (target.startsWith(u'~')) {
                // Any other "~" form, such as "~user/x", is noted and skipped rather than
                // resolved.
                note(where + QStringLiteral("include %1 cannot be followed safely").arg(quoted(target)) +
                     from);
                continue;
            } else if (!target.startsWith(u'/'))
                target = QFileInfo(path).path() + u'/' + target;
            // The result is refused for other /proc or /dev/fd paths and for more than 40 links,
            // and a refused include is noted.
            const std::optional<QString> resolved = resolvedAsGitWould(target, gitsFolder);
            if (!resolved) {
                note(where + QStringLiteral("include %1 cannot be followed safely").arg(quoted(target)) +
                     from);
                continue;
            }
            if (typeOf(*resolved) == EntryType::none)
                continue; // git skips an include that does not exist
            readConfig(*resolved, repository, depth + 1, into);
        }
        // A relative hooks folder starts at gitsFolder, not at the configuration file's folder as
        // an include does.
        if (key.section == u"core" && key.subsection.isEmpty() && key.name == u"hookspath" && entry.value) {
            QString folder = *entry.value;
            if (folder.startsWith(QStringLiteral("~/")))
                folder = QDir::homePath() + folder.mid(1);
            else if (!folder.startsWith(u'/'))
                folder = gitsFolder + u'/' + folder;
            checkHooks(folder, where);
        }
    }
}

} // namespace RepositoryPrograms
