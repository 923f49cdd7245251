#include "BranchWatcher.h"

#include "Features/SourceControl/GitHead.h"

#include <QFileSystemWatcher>
#include <QTimer>

BranchWatcher::BranchWatcher(QObject* parent) : QObject(parent) {
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(50); // git writes HEAD.lock, then renames it: read once it settled
    connect(m_settle, &QTimer::timeout, this, &BranchWatcher::reread);
}

void BranchWatcher::setFolder(const std::optional<QString>& folder) {
    if (folder == m_folder && m_watcher)
        return;
    m_folder = folder;
    reread();
}

void BranchWatcher::reread() {
    // A new watcher each time: a renamed HEAD is a new file, and the repository may have
    // appeared or moved (a ".git" file) since.
    delete m_watcher;
    m_watcher = new QFileSystemWatcher(this);
    std::optional<QString> branch;
    if (m_folder) {
        branch = GitHead::branch(*m_folder);
        const QStringList paths = GitHead::watchedPaths(*m_folder);
        if (!paths.isEmpty())
            m_watcher->addPaths(paths);
    }
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    if (branch != m_branch) {
        m_branch = branch;
        emit branchChanged();
    }
}
