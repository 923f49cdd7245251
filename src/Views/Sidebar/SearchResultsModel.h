#pragma once

#include "Features/ProjectSearch/SearchResult.h"

#include <QAbstractListModel>
#include <QList>

// The hits of one project search, in the order they arrived.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FileNameRole = Qt::UserRole + 1, MatchLineRole, FileURLRole, LineNumberRole };

    using QAbstractListModel::QAbstractListModel;

    const QList<SearchResult>& results() const { return m_results; }
    void clear();
    void append(const QList<SearchResult>& results);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<SearchResult> m_results;
};
