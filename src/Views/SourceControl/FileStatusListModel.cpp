/*
 * Flattens a list of file statuses into list rows: a "STAGED" header followed by the staged files,
 * then a "CHANGES" header followed by the unstaged ones. A file that is both staged and unstaged
 * appears once in each section. Each row keeps its section and the index of its entry in the
 * stored status list, and the accessors and data() read through that index.
 */
#include "FileStatusListModel.h"

#include "Features/SourceControl/SourceControlRules.h"

#include <QColor>

FileStatusListModel::FileStatusListModel(QObject* parent) : QAbstractListModel(parent) {}

void FileStatusListModel::setStatus(const QList<GitFileStatus>& status) {
    beginResetModel();
    m_status = status;
    m_rows.clear();
    std::vector<Row> changes;
    for (int i = 0; i < int(m_status.size()); ++i) {
        if (m_status[i].staged) {
            // A header is added only before the first file of its section, so an empty section has
            // no header.
            if (m_rows.empty())
                m_rows.push_back({Kind::header, true, -1});
            m_rows.push_back({Kind::file, true, i});
        }
        if (m_status[i].unstaged) {
            // Unstaged rows are gathered apart, so all of them follow the staged section whatever
            // their order in the status list.
            if (changes.empty())
                changes.push_back({Kind::header, false, -1});
            changes.push_back({Kind::file, false, i});
        }
    }
    m_rows.insert(m_rows.end(), changes.begin(), changes.end());
    endResetModel();
}

int FileStatusListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

FileStatusListModel::Kind FileStatusListModel::kind(int row) const {
    // No bounds check: row must be below rowCount.
    return m_rows[size_t(row)].kind;
}

const GitFileStatus& FileStatusListModel::entry(int row) const {
    // Expects a file row; header rows hold entry -1.
    return m_status[m_rows[size_t(row)].entry];
}

bool FileStatusListModel::isStagedRow(int row) const {
    return m_rows[size_t(row)].staged;
}

QVariant FileStatusListModel::data(const QModelIndex& index, int role) const {
    // Out-of-range rows give an empty variant rather than indexing past the end.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    if (row.kind == Kind::header) {
        switch (role) {
        case Qt::DisplayRole:
            return row.staged ? QStringLiteral("STAGED") : QStringLiteral("CHANGES");
        case kindRole:
            return int(Kind::header);
        case stagedRole:
            return row.staged;
        default:
            return {};
        }
    }
    const GitFileStatus& file = m_status[row.entry];
    switch (role) {
    case Qt::DisplayRole:
        return SourceControlRules::fileName(file.path);
    case Qt::ToolTipRole:
    // The tooltip shows the whole path, while the display role shows only the file name.
    case pathRole:
        return file.path;
    case kindRole:
        return int(Kind::file);
    case stagedRole:
        return row.staged;
    case letterRole:
        return SourceControlRules::statusMark(file).letter;
    case colorRole:
        return int(SourceControlRules::statusMark(file).color);
    default:
        return {};
    }
}
