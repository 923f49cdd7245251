/*
 * Notes each executable regular file in a hooks folder as a hook; hidden and system entries are
 * listed too, and names ending in ".sample" are passed over.
 */
#include "Examiner.h"

#include <QDir>
#include <QFileInfo>

namespace RepositoryPrograms {

void Examiner::checkHooks(const QString& folder, const QString& where) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (name.endsWith(QStringLiteral(".sample")))
            continue; // git never runs these
        const QFileInfo hook(folder + u'/' + name);
        // QFileInfo follows a link here, so a link to an executable file counts as a hook.
        if (hook.isFile() && hook.isExecutable())
            note(where + QStringLiteral("hook %1").arg(shownPath(hook.absoluteFilePath())));
    }
}

} // namespace RepositoryPrograms
