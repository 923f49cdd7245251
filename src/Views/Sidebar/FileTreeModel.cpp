#include "FileTreeModel.h"

#include "Features/FileTree/FolderLister.h"
#include "Features/SourceControl/GitService.h"
#include "Services/Console.h"

#include <QColor>
#include <QFile>

struct FileTreeModel::Node {
    FileItem item;
    Node* parent = nullptr;
    int row = 0;
    quint64 id = 0;         // folders only: listings come back by id
    quint64 generation = 0; // of the newest listing asked for
    // Built whole on a worker and never resized afterwards, so rows keep their addresses.
    std::vector<Node> children;
    // Which of `children` are folders: the only rows that are ever looked up.
    std::vector<int> folderRows;
};

// A listing's rows, built on the worker.
struct FileTreeModel::Rows {
    std::vector<Node> nodes;
    std::vector<int> folderRows;
};

FileTreeModel::FileTreeModel(GitService& git, QObject* parent) : QAbstractItemModel(parent), m_git(git) {
    m_root = std::make_unique<Node>();
    m_root->id = m_nextId++;
    m_nodes.insert(m_root->id, m_root.get());
    // Badges follow the status: repaint every row's mark when it changes.
    connect(&m_git, &GitService::statusChanged, this, [this] {
        const auto repaint = [this](auto&& self, const Node* node) -> void {
            if (node->children.empty())
                return;
            emit dataChanged(index(0, 0, indexOf(node)),
                             index(int(node->children.size()) - 1, 0, indexOf(node)),
                             {BadgeTextRole, BadgeColorRole});
            for (int row : node->folderRows) {
                const Node& child = node->children[size_t(row)];
                if (!child.children.empty() && m_expanded.contains(child.item.bytes()))
                    self(self, &child);
            }
        };
        repaint(repaint, m_root.get());
    });
}

FileTreeModel::~FileTreeModel() = default;

void FileTreeModel::setRoot(const std::optional<QByteArray>& nativeRoot, bool list) {
    beginResetModel();
    dropChildren(m_root.get());
    ++m_root->generation; // a listing of the old root must not land
    m_rootPath = nativeRoot ? std::optional(QFile::decodeName(*nativeRoot)) : std::nullopt;
    m_root->item = FileItem{m_rootPath.value_or(QString()), {}, true, nativeRoot.value_or(QByteArray())};
    endResetModel();
    if (list)
        reload();
}

void FileTreeModel::reload() {
    if (m_rootPath)
        requestListing(m_root.get());
}

void FileTreeModel::requestListing(Node* node) {
    const quint64 id = node->id;
    const quint64 generation = ++node->generation;
    ++m_pending;
    auto rows = std::make_shared<Rows>();
    // On the worker: the rows themselves. Only their parent's address is written there; the
    // parent is looked at on the main thread alone.
    const auto build = [rows, node](FolderListing& listing) {
        if (listing.error)
            return;
        rows->nodes.resize(size_t(listing.items.size()));
        for (qsizetype i = 0; i < listing.items.size(); ++i) {
            Node& child = rows->nodes[size_t(i)];
            child.item = std::move(listing.items[i]);
            child.parent = node;
            child.row = int(i);
            if (child.item.isDirectory)
                rows->folderRows.push_back(int(i));
        }
        listing.items.clear();
    };
    FolderLister::list(node->item.bytes(), this, build, [this, id, generation, rows](FolderListing& listing) {
        // A folder's id is dropped with its row, so a known id still means the same row.
        Node* target = m_nodes.value(id);
        if (target && target->generation == generation) {
            if (listing.error) {
                // The shown list stays as it was.
                Console::print((target == m_root.get() ? QStringLiteral("Error loading files: ")
                                                       : QStringLiteral("Error loading children: ")) +
                               *listing.error);
            } else {
                land(target, *rows);
            }
        }
        // Whatever did not land is freed on a worker, not by whoever lets go of `rows` last.
        if (!rows->nodes.empty())
            FolderLister::release(std::make_shared<Rows>(std::move(*rows)));
        --m_pending;
        emit listed();
    });
}

void FileTreeModel::forget(Node* node) {
    for (int row : node->folderRows) {
        Node& child = node->children[size_t(row)];
        m_nodes.remove(child.id);
        forget(&child);
    }
}

void FileTreeModel::dropChildren(Node* node) {
    forget(node);
    auto doomed = std::make_shared<std::vector<Node>>(std::move(node->children));
    node->children = {};
    node->folderRows.clear();
    FolderLister::release(std::move(doomed));
}

void FileTreeModel::land(Node* node, Rows& rows) {
    const quint64 id = node->id;
    const quint64 generation = node->generation;
    const bool isRoot = node == m_root.get();
    const QModelIndex parentIndex = indexOf(node);
    // One change of the folder's rows for the whole listing: the view lays its rows out once.
    if (isRoot) {
        beginResetModel();
        dropChildren(node);
    } else if (!node->children.empty()) {
        beginRemoveRows(parentIndex, 0, int(node->children.size()) - 1);
        dropChildren(node);
        endRemoveRows();
    }
    const bool inserts = !isRoot && !rows.nodes.empty();
    if (inserts)
        beginInsertRows(parentIndex, 0, int(rows.nodes.size()) - 1);
    node->children = std::move(rows.nodes);
    node->folderRows = std::move(rows.folderRows);
    for (int row : node->folderRows) {
        Node& child = node->children[size_t(row)];
        child.id = m_nextId++;
        m_nodes.insert(child.id, &child);
    }
    if (isRoot)
        endResetModel();
    else if (inserts)
        endInsertRows();

    // Rows built expanded show and load their children at once, as long as what is shown
    // is still this listing (one who hears of the new rows may have asked for another).
    // Looked up first: a row that went is not touched again.
    const size_t folders = node->folderRows.size();
    for (size_t i = 0; i < folders && !m_expanded.isEmpty(); ++i) {
        if (m_nodes.value(id) != node || node->generation != generation)
            return;
        const Node& child = node->children[size_t(node->folderRows[i])];
        if (m_expanded.contains(child.item.bytes()))
            emit restoreExpansion(indexOf(&child));
    }
}

void FileTreeModel::setExpanded(const QModelIndex& index, bool expanded) {
    Node* node = nodeOf(index);
    if (!index.isValid() || !node->item.isDirectory)
        return;
    if (!expanded) {
        // The children stay loaded, only hidden.
        m_expanded.remove(node->item.bytes());
        emit dataChanged(index, index, {ExpandedRole});
        return;
    }
    m_expanded.insert(node->item.bytes());
    emit dataChanged(index, index, {ExpandedRole});
    requestListing(node);
}

const FileItem* FileTreeModel::item(const QModelIndex& index) const {
    return index.isValid() ? &nodeOf(index)->item : nullptr;
}

QModelIndex FileTreeModel::indexOfPath(const QByteArray& nativePath) const {
    const auto find = [&nativePath, this](auto&& self, const Node& node) -> QModelIndex {
        for (const Node& child : node.children) {
            if (child.item.bytes() == nativePath)
                return indexOf(&child);
            if (const QModelIndex found = self(self, child); found.isValid())
                return found;
        }
        return {};
    };
    return find(find, *m_root);
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, &node->children[size_t(row)]);
}

QModelIndex FileTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    return indexOf(nodeOf(child)->parent);
}

int FileTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int FileTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool FileTreeModel::hasChildren(const QModelIndex& parent) const {
    // A folder can be expanded before anything in it is known.
    const Node* node = nodeOf(parent);
    return !parent.isValid() ? !node->children.empty() : node->item.isDirectory;
}

QVariant FileTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const FileItem& item = nodeOf(index)->item;
    switch (role) {
    case Qt::DisplayRole:
        return item.name;
    case PathRole:
        return item.path;
    case IsDirectoryRole:
        return item.isDirectory;
    case IconRole:
        return fileItemIcon(item);
    case IconColorRole: {
        const auto color = fileItemIconColor(item);
        return color ? QVariant(SystemColors::color(*color)) : QVariant();
    }
    case BadgeTextRole:
    case BadgeColorRole: {
        const auto badge = gitBadge(m_git.repoURL(), m_git.status(), item.bytes(), item.isDirectory);
        if (!badge)
            return role == BadgeTextRole ? QVariant(QString()) : QVariant();
        return role == BadgeTextRole ? QVariant(badge->text)
                                     : QVariant(SystemColors::markColor(badge->color));
    }
    case ExpandedRole:
        return m_expanded.contains(item.bytes());
    default:
        return {};
    }
}

QModelIndex FileTreeModel::indexOf(const Node* node) const {
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

FileTreeModel::Node* FileTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}
