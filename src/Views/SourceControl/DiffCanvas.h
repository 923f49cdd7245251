#pragma once

#include "DiffPainting.h"
#include "Features/SourceControl/DiffRows.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QToolButton;

// The scrolling body of the diff viewer: paints only the rows in view, places the hunk
// bars' buttons only on the bars in view, and lets the user select and copy line text.
class DiffCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Action = std::function<void(int file, int hunk)>;

    explicit DiffCanvas(QWidget* parent = nullptr);

    // A new document: every hunk expanded, nothing selected. With `keepScroll` the view
    // stays where it was (a reload of the same file). More of the diff that is shown (a
    // document of the same stream) keeps the view, the collapsed hunks and the selection.
    void setDocument(std::shared_ptr<const DiffDocument> doc, bool keepScroll = false);
    const DiffDocument* document() const { return m_doc.get(); }
    void setMode(DiffViewMode mode);
    DiffViewMode mode() const { return m_mode; }
    // No action: no bar has an action button.
    void setAction(Action action, const QString& label);

    void toggleHunk(const QUuid& id);
    const QSet<QUuid>& collapsedHunks() const { return m_collapsed; }
    const DiffRowList& rowList() const { return m_rows; }
    // Top of a row in content coordinates.
    int rowTop(int row) const { return m_rowTop[row]; }
    void scrollToRow(int row);

    QString selectedText() const;
    // Invokable: the Edit menu reaches them by name (FocusedTextEditing).
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void copy() const;

    // Once per process, and meant for while git runs: rasterises the glyphs and draws
    // the symbols the first page needs, so that the first page of the process costs no
    // more than any later one.
    void prepareFirstPaint();

    // Work done so far, so tests can check that it stays proportional to what is in view.
    qint64 rowsPainted() const { return m_rowsPainted; }
    qint64 wordDiffsComputed() const { return m_wordDiffs; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct TextPoint {
        int row = -1;
        qsizetype index = 0; // in the row's displayed text
        bool operator==(const TextPoint&) const = default;
    };
    struct BarButtons {
        QToolButton* chevron = nullptr;
        QToolButton* action = nullptr;
    };

    void rebuildRows();
    void paintRows(QPainter& painter);
    void updateScrollBars();
    void layoutButtons();
    BarButtons& barButtons(int slot);
    int blockLeft() const { return m_metrics.margin; }
    int blockRight() const { return viewport()->width() - m_metrics.margin; }
    int rowAt(int contentY) const;
    // The displayed text of a row on a side (empty when the cell has no line).
    bool rowText(int row, int side, QString* source) const;
    TextPoint pointAt(const QPoint& viewportPos, bool pickSide);
    LineSelection selectionOn(int row, int side) const;
    DiffPaintContext paintContext(QPainter& painter) const;
    const WordDiff::Result& words(const DiffRow& row, int removed, int added) const;
    void runPendingAction();

    std::shared_ptr<const DiffDocument> m_doc;
    DiffViewMode m_mode = DiffViewMode::unified;
    QSet<QUuid> m_collapsed;
    Action m_action;
    QString m_actionLabel;
    DiffRowList m_rows;
    QList<int> m_rowTop; // rows + 1 entries
    DiffMetrics m_metrics;
    DiffColours m_colours;
    QList<BarButtons> m_buttons;

    bool m_selecting = false;
    int m_selectionSide = 0;
    TextPoint m_anchor;
    TextPoint m_caret;

    // Keyed on the pair (file, hunk, removed and added position): the two modes pair a
    // removed line with different added lines, and positions stay while a diff is read.
    mutable QHash<std::pair<std::pair<int, int>, std::pair<int, int>>, WordDiff::Result> m_wordCache;
    // A hunk action pressed while the diff was still being read: run once it is whole.
    std::optional<std::pair<int, int>> m_pendingAction;
    mutable qint64 m_wordDiffs = 0;
    qint64 m_rowsPainted = 0;
};
