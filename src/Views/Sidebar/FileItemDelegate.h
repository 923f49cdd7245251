#pragma once

#include <QStyledItemDelegate>

// Paints one file-tree row: chevron, tinted symbol, name, git mark; no widget per row.
class FileItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 4;
    static constexpr int chevronWidth = 16;
    static constexpr int iconWidth = 20;
    static constexpr int spacing = 4;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
