#pragma once

#include "Features/SourceControl/GitRecords.h"

#include <QAbstractListModel>
#include <QFont>
#include <QStyledItemDelegate>
#include <functional>

// The History tab's commits, in git's log order.
class CommitListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCommits(QList<GitCommit> commits);
    const QList<GitCommit>& commits() const { return m_commits; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<GitCommit> m_commits;
};

// Paints one commit: the summary on one line, cut at the end, and below it the
// 7-character hash in orange, the author and the date. A click selects the commit.
class CommitRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;

    explicit CommitRow(const CommitListModel& model, QObject* parent = nullptr);

    void setOnClick(std::function<void(const QString& sha)> onClick) { m_onClick = std::move(onClick); }
    // The hash as the row shows it.
    static QString shortHash(const QString& sha) { return sha.left(7); }

    int paintedRows() const { return m_paintedRows; }
    void resetPaintCount() { m_paintedRows = 0; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    const CommitListModel& m_model;
    // Made once: a long list paints many rows per second.
    QFont m_summaryFont;
    QFont m_hashFont;
    QFont m_metaFont;
    std::function<void(const QString&)> m_onClick;
    mutable int m_paintedRows = 0;
};
