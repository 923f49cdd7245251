#include "SearchResultsModel.h"

#include <QThreadPool>
#include <algorithm>
#include <utility>

const SearchResult& SearchResultsModel::at(int row) const {
    const auto batch =
        std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row) - m_firstRows.begin() - 1;
    return m_batches[size_t(batch)].at(row - m_firstRows[size_t(batch)]);
}

void SearchResultsModel::clear() {
    if (m_count == 0)
        return;
    beginResetModel();
    std::vector<QList<SearchResult>> old = std::exchange(m_batches, {});
    m_firstRows.clear();
    const int count = std::exchange(m_count, 0);
    endResetModel();
    // Freeing a million hits takes longer than a frame: it is done off the main thread.
    if (count > 10000)
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old = {}; });
}

void SearchResultsModel::append(const QList<SearchResult>& results) {
    if (results.isEmpty())
        return;
    const int first = m_count;
    beginInsertRows({}, first, first + int(results.size()) - 1);
    m_batches.push_back(results);
    m_firstRows.push_back(first);
    m_count += int(results.size());
    endInsertRows();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_count)
        return {};
    const SearchResult& result = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case FileNameRole:
        return result.fileName;
    case MatchLineRole:
        return result.matchLine;
    case FileURLRole:
        return result.fileURL;
    case LineNumberRole:
        return result.lineNumber;
    default:
        return {};
    }
}
