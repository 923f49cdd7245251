#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

// Paints one row of the Changes tab (a section header or a changed file) and answers its
// clicks: the row opens the file's diff; while the pointer is over a file row it shows
// Discard and Stage (Changes list) or Unstage (Staged list).
class FileStatusRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { discard, stage, unstage };
    struct Button {
        Action action;
        QRect rect;
        QString symbol;
        QString help;
    };

    static constexpr int rowHeight = 26;

    explicit FileStatusRow(QObject* parent = nullptr);

    // `staged`: the row stands in the STAGED list.
    void setOnClickDiff(std::function<void(const QString& path, bool staged)> onClick) {
        m_onClickDiff = std::move(onClick);
    }
    void setOnAction(std::function<void(Action, const QString& path)> onAction) {
        m_onAction = std::move(onAction);
    }

    // The buttons of a file row in `row`, right-aligned in the order they are shown.
    static QList<Button> buttons(const QRect& row, bool staged);

    // File rows painted since the last reset: painting must stay with the visible rows.
    int paintedFileRows() const { return m_paintedFileRows; }
    void resetPaintCount() { m_paintedFileRows = 0; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    std::function<void(const QString&, bool)> m_onClickDiff;
    std::function<void(Action, const QString&)> m_onAction;
    mutable int m_paintedFileRows = 0;
    // Made once: a long list paints many rows per second.
    QFont m_headerFont;
    QFont m_letterFont;
    QFont m_nameFont;
};
