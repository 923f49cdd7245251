#pragma once

#include "Features/FileTree/FileItem.h"
#include "Features/FileTree/GitBadge.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

class GitService;

// The project folder as a tree read one level at a time, on worker threads. Which
// folders are expanded is kept by path (its real bytes), so a folder stays expanded across listings; a
// row that comes back expanded is read again at once. A listing lands only if it is
// the newest one asked for its folder, and only while that folder's row exists.
// Everything a listing needs per entry is made on the worker; the main thread keeps the
// listing's entries as they came and works per folder only (a file row is its entry, found
// through its parent). A big listing reaches the view `rowsPerTurn` rows per event-loop turn:
// the view lays out every row it shows after each change, and what it newly holds stays
// small per turn. Rows that go are freed on a worker too.
class FileTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        IsDirectoryRole,
        IconRole,       // symbol name
        IconColorRole,  // QColor, or invalid for the secondary colour
        BadgeTextRole,  // QString, empty for none
        BadgeColorRole, // QColor
        ExpandedRole,
    };

    explicit FileTreeModel(GitService& git, QObject* parent = nullptr);
    ~FileTreeModel() override;

    // Shows the folder whose path has the bytes `nativeRoot` (none: nothing) and, when
    // asked, lists it.
    void setRoot(const std::optional<QByteArray>& nativeRoot, bool list = true);
    // The root's path as text.
    const std::optional<QString>& root() const { return m_rootPath; }
    // Lists the root again (the refresh button, the list coming on screen).
    void reload();

    const FileItem* item(const QModelIndex& index) const;
    QModelIndex indexOfPath(const QByteArray& nativePath) const;
    bool isExpanded(const QByteArray& nativePath) const { return m_expanded.contains(nativePath); }
    // Kept in step with the view: expanding lists the folder again.
    void setExpanded(const QModelIndex& index, bool expanded);
    // Listings asked for and not shown whole yet.
    int pendingListings() const { return m_pending; }
    // Why the newest folder that could not be listed was not (the system's reason), until
    // that folder lists or the root changes; empty when there is nothing to say.
    const QString& failure() const { return m_failure; }
    // The most rows handed to the view in one event-loop turn.
    static constexpr int rowsPerTurn = 2500;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // A row came back in a folder that is expanded: the view expands it too.
    void restoreExpansion(const QModelIndex& index);
    // A listing landed (or failed).
    void listed();
    void failureChanged();

private:
    struct Node;
    struct Rows;
    struct Reveal {
        quint64 id = 0;
        quint64 generation = 0;
    };
    void requestListing(Node* node);
    // Replaces the rows of `node` with the listing's and shows the first of them; true
    // when they are all shown.
    bool land(Node* node, Rows& rows);
    // Shows up to `rowsPerTurn` more rows of `node`; true when they are all shown.
    bool showMoreRows(Node* node);
    void showNextRows();
    void scheduleNextRows();
    // Expands again the shown folder rows from `from` on that were expanded; false when
    // whoever heard of that made this listing an old one.
    bool expandRestoredRows(Node* node, int from);
    // The rows below `node` go: their folders are no longer looked up, and they are freed
    // on a worker.
    void dropChildren(Node* node);
    void forget(Node* node);
    void setFailure(quint64 folderId, const QString& message);
    const FileItem& itemOf(const Node* node) const;
    QModelIndex indexOf(const Node* node) const;
    // The folder a valid index names (none for a file), or the root for an invalid one.
    Node* folderOf(const QModelIndex& index) const;

    GitService& m_git;
    std::optional<QString> m_rootPath;
    FileItem m_rootItem;
    std::unique_ptr<Node> m_root;
    QSet<QByteArray> m_expanded;
    // Listings come back by folder id: the folder's row may be gone by then.
    QHash<quint64, Node*> m_nodes;
    quint64 m_nextId = 1;
    int m_pending = 0;
    // Listings whose rows are still being handed to the view, oldest first.
    std::vector<Reveal> m_reveals;
    bool m_revealScheduled = false;
    quint64 m_failedId = 0;
    QString m_failure;
};
