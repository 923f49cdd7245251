#include "FileWatch.h"

#include <QFileInfo>

namespace {

QString fileWatchFolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

} // namespace

FileWatch::FileWatch(QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleDelay);
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::flush);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::noteFile);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatch::noteFolder);
}

void FileWatch::setFiles(const QStringList& paths) {
    const QSet<QString> wanted(paths.begin(), paths.end());
    if (wanted == m_files)
        return;
    for (const QString& path : std::as_const(m_files)) {
        if (!wanted.contains(path)) {
            m_watchedFor.remove(path);
            m_pending.remove(path);
        }
    }
    const QSet<QString> before = m_files;
    m_files = wanted;
    for (const QString& path : wanted) {
        if (!before.contains(path))
            arm(path);
    }
    // What nothing needs any more is let go.
    QSet<QString> needed;
    for (const QStringList& watched : std::as_const(m_watchedFor))
        needed.unite(QSet<QString>(watched.begin(), watched.end()));
    QStringList unneeded;
    for (const QString& path : m_watcher.files() + m_watcher.directories()) {
        if (!needed.contains(path))
            unneeded << path;
    }
    if (!unneeded.isEmpty())
        m_watcher.removePaths(unneeded);
}

QStringList FileWatch::watchedPaths() const {
    return m_watcher.files() + m_watcher.directories();
}

void FileWatch::arm(const QString& path) {
    QStringList watched{path, fileWatchFolderOf(path)};
    const QString target = QFileInfo(path).canonicalFilePath();
    if (!target.isEmpty() && target != path)
        watched << target << fileWatchFolderOf(target);
    m_watchedFor.insert(path, watched);
    // The file's own watch is made again: after a replacement it may sit on the old file.
    for (const QString& p : {path, target}) {
        if (!p.isEmpty() && m_watcher.files().contains(p))
            m_watcher.removePath(p);
    }
    for (const QString& p : std::as_const(watched)) {
        if (!m_watcher.files().contains(p) && !m_watcher.directories().contains(p) && QFileInfo::exists(p))
            m_watcher.addPath(p);
    }
}

void FileWatch::noteFile(const QString& watched) {
    for (auto it = m_watchedFor.cbegin(); it != m_watchedFor.cend(); ++it) {
        if (it.value().contains(watched))
            m_pending.insert(it.key());
    }
    if (!m_pending.isEmpty())
        m_settle.start();
}

void FileWatch::noteFolder(const QString& folder) {
    // Any file in it may have been replaced, removed or made again: the listener compares.
    noteFile(folder);
}

void FileWatch::flush() {
    const QSet<QString> pending = std::exchange(m_pending, {});
    for (const QString& path : pending) {
        if (!m_files.contains(path))
            continue;
        arm(path);
        emit fileChanged(path);
    }
}
