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
    quint64 id = 0;
    quint64 generation = 0; // of the newest listing asked for
    // Reserved whole once per listing and filled in batches without growing past that,
    // so rows keep their addresses.
    std::vector<Node> children;
};

struct FileTreeModel::Handover {
    quint64 id = 0;
    quint64 generation = 0;
    QList<FileItem> items;
    qsizetype next = 0; // the first item not handed over yet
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
    forget(m_root.get());
    m_root->children.clear();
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
    FolderLister::list(node->item.bytes(), this, [this, id, generation](FolderListing& listing) {
        Node* target = m_nodes.value(id);
        if (target && target->generation == generation && !listing.error) {
            // The first batch now, the rest one batch per turn; pending until the last.
            Handover handover{id, generation, std::move(listing.items), 0};
            if (!handOver(target, handover)) {
                m_handovers.push_back(std::move(handover));
                if (!m_handoverScheduled) {
                    m_handoverScheduled = true;
                    QMetaObject::invokeMethod(this, &FileTreeModel::handOverNextBatch, Qt::QueuedConnection);
                }
                return;
            }
        } else if (target && target->generation == generation) {
            // The shown list stays as it was.
            Console::print((target == m_root.get() ? QStringLiteral("Error loading files: ")
                                                   : QStringLiteral("Error loading children: ")) +
                           *listing.error);
        }
        --m_pending;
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

bool FileTreeModel::handOver(Node* node, Handover& handover) {
    const QList<FileItem>& items = handover.items;
    const qsizetype from = handover.next;
    const qsizetype to = std::min<qsizetype>(items.size(), from + rowsPerTurn);
    const bool isRoot = node == m_root.get();
    const QModelIndex parentIndex = indexOf(node);
    if (from == 0) {
        // The old rows go with the first batch.
        if (isRoot) {
            beginResetModel();
            forget(node);
            node->children.clear();
        } else if (!node->children.empty()) {
            beginRemoveRows(parentIndex, 0, int(node->children.size()) - 1);
            forget(node);
            node->children.clear();
            endRemoveRows();
        }
        node->children.reserve(size_t(items.size()));
    }
    const bool inserts = !(isRoot && from == 0) && to > from;
    if (inserts)
        beginInsertRows(parentIndex, int(from), int(to) - 1);
    for (qsizetype i = from; i < to; ++i) {
        Node& child = node->children.emplace_back();
        child.item = std::move(handover.items[i]);
        child.parent = node;
        child.row = int(i);
        child.id = m_nextId++;
        // Only folders are ever listed, so only they are looked up when a listing lands.
        if (child.item.isDirectory)
            m_nodes.insert(child.id, &child);
    }
    handover.next = to;
    if (isRoot && from == 0)
        endResetModel();
    else if (inserts)
        endInsertRows();

    // Rows built expanded show and load their children at once, as long as what is shown
    // is still this listing (one who hears of the new rows may have asked for another).
    for (qsizetype i = from; i < to && !m_expanded.isEmpty(); ++i) {
        if (m_nodes.value(handover.id) != node || node->generation != handover.generation)
            return true;
        const Node& child = node->children[size_t(i)];
        if (child.item.isDirectory && m_expanded.contains(child.item.bytes()))
            emit restoreExpansion(indexOf(&child));
    }
    return to == items.size() || m_nodes.value(handover.id) != node ||
           node->generation != handover.generation;
}

void FileTreeModel::handOverNextBatch() {
    m_handoverScheduled = false;
    if (m_handovers.empty())
        return;
    Handover& handover = m_handovers.front();
    Node* node = m_nodes.value(handover.id);
    // A folder that went, or was asked for again, takes no more of an old listing.
    const bool current = node && node->generation == handover.generation;
    if (!current || handOver(node, handover)) {
        m_handovers.pop_front();
        --m_pending;
        emit listed();
    }
    if (!m_handovers.empty() && !m_handoverScheduled) {
        m_handoverScheduled = true;
        QMetaObject::invokeMethod(this, &FileTreeModel::handOverNextBatch, Qt::QueuedConnection);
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
