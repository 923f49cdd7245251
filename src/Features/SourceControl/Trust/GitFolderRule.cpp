#include "Examiner.h"

#include <QDir>

namespace RepositoryPrograms {

void Examiner::walkGitFolder(const QString& folder, const QStringList& objectStores) {
    QStringList pending = {folder};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        const QStringList names =
            QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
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

} // namespace RepositoryPrograms
