#include "SearchResultsModel.h"

#include <QThreadPool>
#include <utility>

void SearchResultsModel::clear() {
    if (m_results.isEmpty())
        return;
    beginResetModel();
    QList<SearchResult> old = std::exchange(m_results, {});
    endResetModel();
    // Freeing a million hits takes longer than a frame: it is done off the main thread.
    if (old.size() > 10000)
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old = {}; });
}

void SearchResultsModel::append(const QList<SearchResult>& results) {
    if (results.isEmpty())
        return;
    const int first = int(m_results.size());
    beginInsertRows({}, first, first + int(results.size()) - 1);
    m_results.append(results);
    endInsertRows();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const SearchResult& result = m_results[index.row()];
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
