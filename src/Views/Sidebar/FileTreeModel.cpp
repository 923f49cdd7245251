#include "FileTreeModel.h"

#include "Features/FileTree/FolderLister.h"
#include "Features/SourceControl/GitService.h"
#include "Services/Console.h"

#include <QColor>
#include <QFile>
#include <QTimer>
#include <algorithm>

// A folder: the root or a folder row. A file row has no node: it is an entry of its
// parent's `items`, and its index carries that parent.
struct FileTreeModel::Node {
    Node* parent = nullptr; // none for the root
    int row = 0;            // among the parent's rows
    quint64 id = 0;
    quint64 generation = 0; // of the newest listing asked for
    // The newest listing's entries, as the worker made them; the first `shown` are rows.
    QList<FileItem> items;
    int shown = 0;
    // Which entries are folders (ascending), and their nodes in the same order.
    std::vector<int> folderRows;
    std::vector<std::unique_ptr<Node>> folders;

    Node* folderAt(int row) const {
        const auto at = std::lower_bound(folderRows.begin(), folderRows.end(), row);
        return at != folderRows.end() && *at == row ? folders[size_t(at - folderRows.begin())].get()
                                                    : nullptr;
    }
    bool isFolderRow(int row) const { return std::binary_search(folderRows.begin(), folderRows.end(), row); }
};

// A listing's rows, made on the worker.
struct FileTreeModel::Rows {
    QList<FileItem> items;
    std::vector<int> folderRows;
    std::vector<std::unique_ptr<Node>> folders;
};

namespace {

// Frees `rows` on a worker, whoever holds them last.
template <typename Rows> void releaseInBackground(Rows&& rows) {
    if (!rows.items.isEmpty() || !rows.folders.empty())
        FolderLister::release(std::make_shared<std::decay_t<Rows>>(std::move(rows)));
}

} // namespace

FileTreeModel::FileTreeModel(GitService& git, QObject* parent) : QAbstractItemModel(parent), m_git(git) {
    m_root = std::make_unique<Node>();
    m_root->id = m_nextId++;
    m_nodes.insert(m_root->id, m_root.get());
    // Badges follow the status: repaint every row's mark when it changes.
    connect(&m_git, &GitService::statusChanged, this, [this] {
        const auto repaint = [this](auto&& self, const Node* node) -> void {
            if (node->shown == 0)
                return;
            emit dataChanged(index(0, 0, indexOf(node)), index(node->shown - 1, 0, indexOf(node)),
                             {BadgeTextRole, BadgeColorRole});
            for (const auto& folder : node->folders) {
                if (folder->shown > 0 && m_expanded.contains(itemOf(folder.get()).bytes()))
                    self(self, folder.get());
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
    m_rootItem = FileItem{m_rootPath.value_or(QString()), {}, true, nativeRoot.value_or(QByteArray())};
    endResetModel();
    setFailure(0, QString());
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
    // On the worker: the folders' nodes. Only their parent's address is written there; the
    // parent itself is looked at on the main thread alone.
    const auto build = [rows, node](FolderListing& listing) {
        if (listing.error)
            return;
        rows->items = std::move(listing.items);
        for (qsizetype i = 0; i < rows->items.size(); ++i) {
            if (!rows->items.at(i).isDirectory)
                continue;
            rows->folderRows.push_back(int(i));
            auto folder = std::make_unique<Node>();
            folder->parent = node;
            folder->row = int(i);
            rows->folders.push_back(std::move(folder));
        }
    };
    FolderLister::list(
        itemOf(node).bytes(), this, build, [this, id, generation, rows](FolderListing& listing) {
            // A folder's id is dropped with its row, so a known id still means the same row.
            Node* target = m_nodes.value(id);
            bool done = true;
            if (target && target->generation == generation) {
                if (listing.error) {
                    // The shown list stays as it was; the panel says why.
                    Console::print((target == m_root.get() ? QStringLiteral("Error loading files: ")
                                                           : QStringLiteral("Error loading children: ")) +
                                   *listing.error);
                    setFailure(id, *listing.error);
                } else {
                    if (m_failedId == id)
                        setFailure(0, QString());
                    done = land(target, *rows);
                }
            }
            releaseInBackground(std::move(*rows)); // whatever did not land
            if (!done) {
                m_reveals.push_back({id, generation});
                scheduleNextRows();
                return;
            }
            --m_pending;
            emit listed();
        });
}

void FileTreeModel::setFailure(quint64 folderId, const QString& message) {
    if (m_failedId == folderId && m_failure == message)
        return;
    m_failedId = folderId;
    m_failure = message;
    emit failureChanged();
}

void FileTreeModel::forget(Node* node) {
    for (const auto& folder : node->folders) {
        m_nodes.remove(folder->id);
        forget(folder.get());
    }
}

void FileTreeModel::dropChildren(Node* node) {
    forget(node);
    Rows doomed{std::move(node->items), std::move(node->folderRows), std::move(node->folders)};
    node->items.clear();
    node->folderRows.clear();
    node->folders.clear();
    node->shown = 0;
    releaseInBackground(std::move(doomed));
}

bool FileTreeModel::land(Node* node, Rows& rows) {
    const bool isRoot = node == m_root.get();
    const int first = int(std::min<qsizetype>(rows.items.size(), rowsPerTurn));
    // The old rows go with the first of the new ones.
    if (isRoot) {
        beginResetModel();
        dropChildren(node);
    } else if (node->shown > 0) {
        beginRemoveRows(indexOf(node), 0, node->shown - 1);
        dropChildren(node);
        endRemoveRows();
    } else {
        dropChildren(node);
    }
    if (!isRoot && first > 0)
        beginInsertRows(indexOf(node), 0, first - 1);
    node->items = std::move(rows.items);
    node->folderRows = std::move(rows.folderRows);
    node->folders = std::move(rows.folders);
    for (const auto& folder : node->folders) {
        folder->id = m_nextId++;
        m_nodes.insert(folder->id, folder.get());
    }
    node->shown = first;
    if (isRoot)
        endResetModel();
    else if (first > 0)
        endInsertRows();
    // A listing that is no longer shown is done with.
    return !expandRestoredRows(node, 0) || node->shown == node->items.size();
}

bool FileTreeModel::showMoreRows(Node* node) {
    const int from = node->shown;
    const int to = int(std::min<qsizetype>(node->items.size(), from + rowsPerTurn));
    if (to > from) {
        beginInsertRows(indexOf(node), from, to - 1);
        node->shown = to;
        endInsertRows();
    }
    return !expandRestoredRows(node, from) || node->shown == node->items.size();
}

bool FileTreeModel::expandRestoredRows(Node* node, int from) {
    // Rows built expanded show and load their children at once, as long as what is shown
    // is still this listing (one who hears of the new rows may have asked for another).
    // Looked up before each use: a node that went is not touched again.
    const quint64 id = node->id;
    const quint64 generation = node->generation;
    const auto current = [&] { return m_nodes.value(id) == node && node->generation == generation; };
    const auto begin = std::lower_bound(node->folderRows.begin(), node->folderRows.end(), from);
    const size_t count = node->folderRows.size();
    for (size_t i = size_t(begin - node->folderRows.begin()); i < count && !m_expanded.isEmpty(); ++i) {
        if (!current())
            return false;
        const int row = node->folderRows[i];
        if (row >= node->shown)
            break;
        if (m_expanded.contains(node->items.at(row).bytes()))
            emit restoreExpansion(index(row, 0, indexOf(node)));
    }
    return current();
}

void FileTreeModel::showNextRows() {
    m_revealScheduled = false;
    if (m_reveals.empty())
        return;
    const Reveal reveal = m_reveals.front();
    Node* node = m_nodes.value(reveal.id);
    // A folder that went, or was asked for again, takes no more of an old listing.
    const bool current = node && node->generation == reveal.generation;
    if (!current || showMoreRows(node)) {
        m_reveals.erase(m_reveals.begin());
        --m_pending;
        emit listed();
    }
    if (!m_reveals.empty())
        scheduleNextRows();
}

void FileTreeModel::scheduleNextRows() {
    if (m_revealScheduled)
        return;
    m_revealScheduled = true;
    // A moment later rather than at once: the view paints the last rows first, and input and
    // other timers come in between two hand-overs.
    QTimer::singleShot(1, Qt::PreciseTimer, this, &FileTreeModel::showNextRows);
}

void FileTreeModel::setExpanded(const QModelIndex& index, bool expanded) {
    Node* node = folderOf(index);
    if (!index.isValid() || !node)
        return;
    const QByteArray bytes = itemOf(node).bytes();
    if (!expanded) {
        // The children stay loaded, only hidden.
        m_expanded.remove(bytes);
        emit dataChanged(index, index, {ExpandedRole});
        return;
    }
    m_expanded.insert(bytes);
    emit dataChanged(index, index, {ExpandedRole});
    requestListing(node);
}

const FileItem* FileTreeModel::item(const QModelIndex& index) const {
    return index.isValid() ? &static_cast<const Node*>(index.internalPointer())->items.at(index.row())
                           : nullptr;
}

QModelIndex FileTreeModel::indexOfPath(const QByteArray& nativePath) const {
    const auto find = [&nativePath, this](auto&& self, const Node& node) -> QModelIndex {
        for (int row = 0; row < node.shown; ++row) {
            if (node.items.at(row).bytes() == nativePath)
                return index(row, 0, indexOf(&node));
        }
        for (const auto& folder : node.folders) {
            if (const QModelIndex found = self(self, *folder); found.isValid())
                return found;
        }
        return {};
    };
    return find(find, *m_root);
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = folderOf(parent);
    if (!node || column != 0 || row < 0 || row >= node->shown)
        return {};
    // A row's index carries its parent: a file row needs nothing of its own.
    return createIndex(row, 0, node);
}

QModelIndex FileTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    return indexOf(static_cast<const Node*>(child.internalPointer()));
}

int FileTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const Node* node = folderOf(parent);
    return node ? node->shown : 0;
}

int FileTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool FileTreeModel::hasChildren(const QModelIndex& parent) const {
    // A folder can be expanded before anything in it is known. Asked for every row the view
    // lays out: answered from the parent's list of folders, without touching the row's entry.
    if (!parent.isValid())
        return m_root->shown > 0;
    return static_cast<const Node*>(parent.internalPointer())->isFolderRow(parent.row());
}

QVariant FileTreeModel::data(const QModelIndex& index, int role) const {
    const FileItem* found = item(index);
    if (!found)
        return {};
    const FileItem& item = *found;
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

const FileItem& FileTreeModel::itemOf(const Node* node) const {
    return node == m_root.get() ? m_rootItem : node->parent->items.at(node->row);
}

QModelIndex FileTreeModel::indexOf(const Node* node) const {
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row, 0, node->parent);
}

FileTreeModel::Node* FileTreeModel::folderOf(const QModelIndex& index) const {
    if (!index.isValid())
        return m_root.get();
    return static_cast<const Node*>(index.internalPointer())->folderAt(index.row());
}
