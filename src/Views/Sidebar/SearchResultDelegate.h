#pragma once

#include <QStyledItemDelegate>

// Paints one hit: the file's name over its line (monospaced, at most two lines).
class SearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int padding = 8;
    static constexpr int spacing = 4;
    static constexpr int maxLines = 2;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
