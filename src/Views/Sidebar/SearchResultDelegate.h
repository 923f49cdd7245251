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

    // The text painted under the file name in a row `width` pixels wide (before the end that
    // does not fit is cut): the hit's line with its white space (a tab as four blanks), or,
    // when its match would not show in the row's lines, "…" and the text from a quarter of a
    // line before the match.
    static QString rowText(const QModelIndex& index, int width);
    // How many characters of `text` from its start the row's lines show at `width`.
    static qsizetype charactersShown(const QString& text, int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
