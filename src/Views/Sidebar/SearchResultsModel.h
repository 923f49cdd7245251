#pragma once

#include "Features/ProjectSearch/SearchResult.h"

#include <QAbstractListModel>
#include <QList>
#include <vector>

// The hits of one project search, in the order they arrived. Each batch is kept as it was
// handed over (a shared list, not copied hit by hit), so taking one in costs the same
// however many hits it holds and however many are already shown.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FileNameRole = Qt::UserRole + 1, MatchLineRole, FileURLRole, LineNumberRole };

    using QAbstractListModel::QAbstractListModel;

    // The hit at `row` (0 <= row < rowCount()).
    const SearchResult& at(int row) const;
    void clear();
    void append(const QList<SearchResult>& results);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<QList<SearchResult>> m_batches;
    std::vector<int> m_firstRows; // of each batch
    int m_count = 0;
};
