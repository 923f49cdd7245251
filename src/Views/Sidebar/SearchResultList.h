#pragma once

#include <QAbstractItemView>
#include <QTimer>

// The Search tab's list of hits: one row height for all, and only the rows in view are
// ever looked at. New rows cost the same however many are already shown (a list view
// that lays out every row again on each insertion would stall the window at a million),
// and the scroll range follows them at most once a frame (each new range repaints the
// scroll bar, and rows arrive in many small batches).
class SearchResultList : public QAbstractItemView {
    Q_OBJECT
public:
    explicit SearchResultList(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    int rowHeight() const;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int rowCount() const;
    QPersistentModelIndex m_hovered;
    QTimer m_rangeUpdate;
};
