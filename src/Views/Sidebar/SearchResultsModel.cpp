/*
 * Keeps hits in the batches they arrived in: m_batches holds each SearchHits and m_firstRows the
 * row of its first hit, so append is one push however many rows exist. A row is found by binary
 * search on m_firstRows, then read at its offset within the batch. clear resets the model and
 * frees large sets on the thread pool.
 */
#include "SearchResultsModel.h"

#include <QThreadPool>
#include <algorithm>
#include <utility>

const SearchHits& SearchResultsModel::batchOf(int row, qsizetype& inBatch) const {
    // Example: first rows 0, 40, 90 and row 50: upper_bound points at 90, one back is batch 1, and
    // 50 − 40 = 10 within it.
    const auto batch =
        size_t(std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row) - m_firstRows.begin() - 1);
    inBatch = row - m_firstRows[batch];
    return m_batches[batch];
}

SearchResult SearchResultsModel::at(int row) const {
    qsizetype i = 0;
    return batchOf(row, i).at(i);
}

void SearchResultsModel::setQuery(const QString& query) {
    m_matcher = QueryMatcher(query);
}

void SearchResultsModel::clear() {
    if (m_count == 0)
        return;
    beginResetModel();
    std::vector<SearchHits> old = std::exchange(m_batches, {});
    m_firstRows.clear();
    const int count = std::exchange(m_count, 0);
    endResetModel();
    // Freeing a million hits takes longer than a frame: it is done off the main thread.
    if (count > 10000)
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old = {}; });
}

void SearchResultsModel::append(const SearchHits& hits) {
    if (hits.isEmpty())
        return;
    const int first = m_count;
    beginInsertRows({}, first, first + int(hits.size()) - 1);
    m_batches.push_back(hits);
    m_firstRows.push_back(first);
    m_count += int(hits.size());
    endInsertRows();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_count)
        return {};
    qsizetype i = 0;
    const SearchHits& hits = batchOf(index.row(), i);
    switch (role) {
    case Qt::DisplayRole:
    case FileNameRole:
        return hits.fileName(i);
    case MatchLineRole:
        return hits.matchLine(i);
    case FileURLRole:
        return hits.fileURL(i);
    case LineNumberRole:
        return hits.lineNumber(i);
    default:
        return {};
    }
}
