#include "FileTreeModel.h"

#include "Features/FileTree/FolderLister.h"
#include "Features/SourceControl/GitService.h"
#include "Services/Console.h"

#include <QColor>

struct FileTreeModel::Node {
    FileItem item;
    Node* parent = nullptr;
    int row = 0;
    quint64 id = 0;
    quint64 generation = 0; // of the newest listing asked for
    // Built once per listing and never resized, so rows keep their addresses.
    std::vector<Node> children;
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
            for (const Node& child : node->children) {
                if (!child.children.empty() && m_expanded.contains(child.item.path))
                    self(self, &child);
            }
        };
        repaint(repaint, m_root.get());
    });
}

FileTreeModel::~FileTreeModel() = default;

void FileTreeModel::setRoot(const std::optional<QString>& rootPath, bool list) {
    beginResetModel();
    forget(m_root.get());
    m_root->children.clear();
    ++m_root->generation; // a listing of the old root must not land
    m_rootPath = rootPath;
    m_root->item = FileItem{rootPath.value_or(QString()), {}, true};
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
    FolderLister::list(node->item.path, this, [this, id, generation](FolderListing& listing) {
        --m_pending;
        Node* target = m_nodes.value(id);
        if (target && target->generation == generation) {
            if (listing.error) {
                // The shown list stays as it was.
                Console::print((target == m_root.get() ? QStringLiteral("Error loading files: ")
                                                       : QStringLiteral("Error loading children: ")) +
                               *listing.error);
            } else {
                applyListing(target, std::move(listing.items));
            }
        }
        emit listed();
    });
}

void FileTreeModel::forget(Node* node) {
    for (Node& child : node->children) {
        if (child.item.isDirectory) {
            m_nodes.remove(child.id);
            forget(&child);
        }
    }
}

void FileTreeModel::applyListing(Node* node, QList<FileItem> items) {
    const bool isRoot = node == m_root.get();
    const QModelIndex parentIndex = indexOf(node);
    if (isRoot) {
        beginResetModel();
    } else if (!node->children.empty()) {
        beginRemoveRows(parentIndex, 0, int(node->children.size()) - 1);
        forget(node);
        node->children.clear();
        endRemoveRows();
    }
    if (isRoot) {
        forget(node);
        node->children.clear();
    } else if (!items.isEmpty()) {
        beginInsertRows(parentIndex, 0, int(items.size()) - 1);
    }
    node->children.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        Node& child = node->children.emplace_back();
        child.item = std::move(items[i]);
        child.parent = node;
        child.row = int(i);
        child.id = m_nextId++;
        // Only folders are ever listed, so only they are looked up when a listing lands.
        if (child.item.isDirectory)
            m_nodes.insert(child.id, &child);
    }
    if (isRoot)
        endResetModel();
    else if (!items.isEmpty())
        endInsertRows();

    // Rows built expanded show and load their children at once.
    if (!m_expanded.isEmpty()) {
        for (const Node& child : node->children) {
            if (child.item.isDirectory && m_expanded.contains(child.item.path))
                emit restoreExpansion(indexOf(&child));
        }
    }
}

void FileTreeModel::setExpanded(const QModelIndex& index, bool expanded) {
    Node* node = nodeOf(index);
    if (!index.isValid() || !node->item.isDirectory)
        return;
    if (!expanded) {
        // The children stay loaded, only hidden.
        m_expanded.remove(node->item.path);
        emit dataChanged(index, index, {ExpandedRole});
        return;
    }
    m_expanded.insert(node->item.path);
    emit dataChanged(index, index, {ExpandedRole});
    requestListing(node);
}

const FileItem* FileTreeModel::item(const QModelIndex& index) const {
    return index.isValid() ? &nodeOf(index)->item : nullptr;
}

QModelIndex FileTreeModel::indexOfPath(const QString& path) const {
    const auto find = [&path, this](auto&& self, const Node& node) -> QModelIndex {
        for (const Node& child : node.children) {
            if (child.item.path == path)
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
        const auto badge = gitBadge(m_git.repoURL(), m_git.status(), item.path, item.isDirectory);
        if (!badge)
            return role == BadgeTextRole ? QVariant(QString()) : QVariant();
        return role == BadgeTextRole ? QVariant(badge->text) : QVariant(SystemColors::color(badge->color));
    }
    case ExpandedRole:
        return m_expanded.contains(item.path);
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
