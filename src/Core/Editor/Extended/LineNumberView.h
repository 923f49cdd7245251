#pragma once

#include "Core/Editor/CodeFoldingManager.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/GutterGeometry.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <set>

// The extended editor's gutter: line numbers, bookmarks (a dot left of the number) and a
// fold box where a region starts. Bookmarks are line numbers: edits do not move them.
class LineNumberView : public QWidget {
    Q_OBJECT
public:
    explicit LineNumberView(QWidget* parent = nullptr);

    EditorTextView* textView() const { return m_textView; }
    void setTextView(EditorTextView* textView);
    QPointer<CodeFoldingManager> codeFoldingManager;

    QColor backgroundColor{QColor::fromRgbF(0.15f, 0.15f, 0.15f)};
    QColor textColor{QColor::fromRgbF(0.5f, 0.5f, 0.5f)};
    QColor currentLineColor{Qt::white};
    QFont font;
    bool showFoldingIndicators = true;

    const std::set<int>& bookmarks() const { return m_bookmarks; }
    void toggleBookmark(int line);
    bool hasBookmark(int line) const { return m_bookmarks.contains(line); }
    void clearAllBookmarks();
    // The nearest bookmark strictly after / before `line`; no wrapping round.
    std::optional<int> nextBookmark(int line) const;
    std::optional<int> previousBookmark(int line) const;

    QList<GutterGeometry::Row> visibleRows() const;
    // The line drawn in currentLineColor: the one where the selection starts (the caret's,
    // when nothing is selected); 0 without a text view.
    int currentLine() const;

    static constexpr double foldingAreaWidth = 14;
    static constexpr double bookmarkHitWidth = 12;
    static constexpr double numberRightInset = 22; // padding and the fold column

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void drawFoldingIndicator(QPainter& painter, const GutterGeometry::Row& row, bool folded);
    std::optional<FoldableRegion> regionStartingAt(int line) const;

    QPointer<EditorTextView> m_textView;
    QList<QMetaObject::Connection> m_connections;
    std::set<int> m_bookmarks;
};
