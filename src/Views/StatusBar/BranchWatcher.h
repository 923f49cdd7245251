#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QFileSystemWatcher;
class QTimer;

// The branch of a project folder, read from its HEAD file when the folder is set and again
// only when the file system reports a change there (never on a keystroke).
class BranchWatcher : public QObject {
    Q_OBJECT
public:
    explicit BranchWatcher(QObject* parent = nullptr);

    void setFolder(const std::optional<QString>& folder);
    std::optional<QString> branch() const { return m_branch; }

signals:
    void branchChanged();

private:
    void reread();

    std::optional<QString> m_folder;
    std::optional<QString> m_branch;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_settle = nullptr;
};
