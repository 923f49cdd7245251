#pragma once

#include "Features/ProjectSearch/LineSearch.h"
#include "Features/ProjectSearch/SearchHits.h"

#include <QAbstractListModel>
#include <vector>

// The hits of one project search, in the order they arrived. Each batch is kept as it was
// handed over (shared, not copied hit by hit), so taking one in costs the same however many
// hits it holds and however many are already shown; a hit's texts are made only for the
// rows asked for.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FileNameRole = Qt::UserRole + 1, MatchLineRole, FileURLRole, LineNumberRole };

    using QAbstractListModel::QAbstractListModel;

    // The hit at `row` (0 <= row < rowCount()).
    SearchResult at(int row) const;
    void clear();
    // The query the hits were found with (a row shows where it matches); clear() keeps it.
    void setQuery(const QString& query);
    const QueryMatcher& matcher() const { return m_matcher; }
    void append(const SearchHits& hits);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // The batch that holds `row`, and the row's place in it.
    const SearchHits& batchOf(int row, qsizetype& inBatch) const;

    std::vector<SearchHits> m_batches;
    std::vector<int> m_firstRows; // of each batch
    int m_count = 0;
    QueryMatcher m_matcher{QString()};
};
