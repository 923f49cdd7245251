/*
 * Records a folder tree as a sorted map from relative path to content, then compares two such
 * maps. snapshot walks every entry, hidden and system ones included, and stores a link's target
 * instead of following it; differences lists removals and changes in the key order of `before`,
 * then additions.
 */
#include "FolderSnapshot.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kelvotest {

FolderSnapshot snapshot(const QString& folder) {
    FolderSnapshot files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // With `folder` "/tmp/a" (no trailing slash) and path "/tmp/a/x/y", the key is "/x/y"; two
        // snapshots only compare well when taken with the same spelling of the folder.
        const QString key = path.mid(folder.size());
        if (info.isSymLink())
            files.insert(key, "link:" + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            files.insert(key, "folder");
        else {
            QFile file(path);
            // A file that cannot be opened is stored as "?", so it still appears in the map and
            // two unreadable snapshots of it compare as unchanged.
            files.insert(key, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
        }
    }
    return files;
}

QStringList differences(const FolderSnapshot& before, const FolderSnapshot& after) {
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changed << "gone " + it.key();
        else if (after.value(it.key()) != it.value())
            changed << "changed " + it.key();
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            changed << "new " + it.key();
    }
    return changed;
}

} // namespace kelvotest
