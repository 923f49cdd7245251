#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <memory>

class OutputBlocks;
class QTextLayout;

// Shows an OutputBlocks text: paints only the rows on screen (each wrapped at the view's
// width), so what it costs does not grow with the output. The scroll bar counts rows; the
// user can select with the mouse, select all and copy.
class OutputTextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit OutputTextView(const OutputBlocks& text, QWidget* parent = nullptr);
    ~OutputTextView() override;

    // The text changed: the scroll range follows, the view moves to the end when `followEnd`,
    // and rows dropped from the front keep the rows on screen where they are.
    void textChanged(bool followEnd);
    bool showsEnd() const;

    QString toPlainText() const;
    QString placeholderText() const { return m_placeholder; }
    void setPlaceholderText(const QString& text);

    QString selectedText() const;
    // Invokable: the Edit menu reaches them by name (FocusedTextEditing).
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void copy() const;

    // Rows laid out since creation: painting and scrolling lay out only rows near the screen.
    qsizetype rowsLaidOut() const { return m_rowsLaidOut; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A place in the text: a row, counted from the first row that ever arrived, and a column.
    struct Position {
        qsizetype row = 0;
        qsizetype column = 0;
        bool operator<(const Position& o) const { return row < o.row || (row == o.row && column < o.column); }
        bool operator==(const Position& o) const = default;
    };

    std::unique_ptr<QTextLayout> layoutRow(qsizetype row) const;
    int rowHeight(qsizetype row) const;
    qsizetype lastTopRow() const;
    void updateRange();
    Position positionAt(QPoint point) const;
    qsizetype rowNumber(qsizetype row) const; // row index to its lasting number
    qsizetype rowIndex(qsizetype number) const;
    bool hasSelection() const { return !(m_anchor == m_cursor); }
    int textWidth() const;

    const OutputBlocks& m_text;
    QString m_placeholder;
    qsizetype m_firstNumber = 0; // lasting number of row 0 when the range was last updated
    Position m_anchor;
    Position m_cursor;
    mutable qsizetype m_rowsLaidOut = 0;
};
