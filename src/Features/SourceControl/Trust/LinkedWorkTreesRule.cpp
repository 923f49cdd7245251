#include "Examiner.h"

#include <QDir>

namespace RepositoryPrograms {

void Examiner::checkLinkedWorkTrees(const QString& common, const QString& where, const QString& home) {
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
            const std::optional<QByteArray> bytes = readRegularFile(path, 4096, &problem);
            if (!bytes) {
                note(where + QStringLiteral("%1 %2").arg(shownPath(path), problem));
                continue;
            }
            const QString named = QString::fromUtf8(*bytes).section(u'\n', 0, 0).trimmed();
            const std::optional<QString> real = physicalAsFarAsItExists(entry, named);
            if (!real || !inside(*real, home))
                note(where + said.arg(quoted(name), quoted(real.value_or(named))));
        }
    }
}

} // namespace RepositoryPrograms
