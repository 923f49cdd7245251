#include "Examiner.h"

#include <QDir>
#include <QFileInfo>

namespace RepositoryPrograms {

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
        into->append(entry);
        if (isDataOnlyKey(entry.key))
            continue;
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
            QString target = *entry.value;
            if (target.startsWith(QStringLiteral("~/")))
                target = QDir::homePath() + target.mid(1);
            else if (!target.startsWith(u'/'))
                target = QFileInfo(path).path() + u'/' + target;
            if (typeOf(target) == EntryType::none)
                continue; // git skips an include that does not exist
            readConfig(target, where, depth + 1, into);
        }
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

} // namespace RepositoryPrograms
