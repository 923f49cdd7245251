#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <functional>

// A button a row offers while the pointer is over it.
struct RowButton {
    QString symbol;
    QString tooltip;
    std::function<void()> action;
};

// One list of rows that its owner paints, each offering a few icon buttons at its right
// end while the pointer is over it. One model and one view for the whole list: rows are
// painted only when visible, never made as widgets.
class HoverRowList : public QListView {
    Q_OBJECT
public:
    struct Rows {
        std::function<int(int row)> height;
        // Paints row `row` into `rect` (the row less its buttons while hovered).
        std::function<void(QPainter& painter, const QRect& rect, int row, bool hovered)> paint;
        // The buttons of a hovered row, left to right; none for rows without actions.
        std::function<QList<RowButton>(int row)> buttons;
        // The full text of whatever a row shortens, shown as its tooltip.
        std::function<QString(int row)> tooltip;
    };

    static constexpr int buttonSize = 20;
    static constexpr int buttonSpacing = 2;
    static constexpr int horizontalPadding = 12;

    explicit HoverRowList(QWidget* parent = nullptr);

    void setRows(Rows rows);
    // Sets how many rows there are and repaints them all (the owner's data changed).
    void showRows(int rowCount);
    int rowCount() const;
    // The tooltip of row `row` outside its buttons.
    QString toolTipOf(int row) const { return m_rows.tooltip ? m_rows.tooltip(row) : QString(); }

    // A widget laid over row `row` (an editor), owned by the list; none removes it. A reset
    // removes every such widget.
    void setRowWidget(int row, QWidget* widget);
    // The rows' heights changed.
    void relayout();

    int hoveredRow() const { return m_hovered; }
    // The buttons row `row` shows: none unless the pointer is over it.
    QList<RowButton> buttons(int row) const;
    // Where button `index` of the hovered row `row` is, in viewport coordinates; empty
    // when that row shows no such button.
    QRect buttonRect(int row, int index) const;
    // Rows painted since the last reset: painting follows what is visible.
    int paintedRowCount() const { return m_paintedRows; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    class Model;
    class Delegate;
    friend class Delegate;

    void setHovered(int row);
    int buttonAt(int row, const QPoint& pos) const;

    Model* m_model = nullptr;
    Rows m_rows;
    int m_hovered = -1;
    mutable int m_paintedRows = 0;
};
