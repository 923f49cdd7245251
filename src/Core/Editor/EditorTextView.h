#pragma once

#include "CodeFoldingManager.h"
#include "EditorTheme.h"
#include "MatchHighlights.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <memory>

// The editing surface: a plain-text edit that keeps the user's line breaks on Return,
// paste and copy, and paints itself (background, text with its syntax colours, a selection
// that leaves those colours alone, fold placeholders and the caret) in small steps.
class EditorTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EditorTextView(QWidget* parent = nullptr);

    void setCodeFoldingManager(CodeFoldingManager* manager) { m_folding = manager; }

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    QColor caretColor() const { return m_caretColor; }
    void setCaretColor(const QColor& color);
    QColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const QColor& color);
    // The selection's background; the selected text keeps its own colours.
    static QColor selectionColor();
    // Background, caret, fold placeholder and plain text colours of `theme`.
    void applyTheme(const EditorTheme& theme);

    // Search matches painted behind the text (nullptr: none). Repaint after changing them.
    void setMatchHighlights(std::shared_ptr<const MatchHighlights> highlights);
    const MatchHighlights* matchHighlights() const { return m_matchHighlights.get(); }

    // The rectangle of the caret in viewport coordinates (also while it blinks off).
    QRectF caretRect() const;
    // " ⋯ ", drawn after the first line of a folded region.
    static QString foldPlaceholder();
    // A line longer than this keeps its shaped glyphs once laid out.
    static constexpr int keptLayoutLength = 4096;
    static void keepLayoutIfLong(const QTextBlock& block);

    // Carets and highlighted ranges drawn over the text besides the view's own caret and
    // selection (other cursors, a bracket mark, the other hits of a search). Positions are
    // the document's; the lists are kept as given and drawn from the next paint on.
    struct PaintedRange {
        int position = 0;
        int length = 0;
        QColor color = QColor(); // invalid: the colour given with the list
        friend bool operator==(const PaintedRange&, const PaintedRange&) = default;
    };
    void setExtraCarets(const QList<int>& positions, const QColor& color, qreal width = 2);
    QList<int> extraCarets() const { return m_extraCarets; }
    void setPaintedRanges(const QList<PaintedRange>& ranges, const QColor& color);
    QList<PaintedRange> paintedRanges() const { return m_paintedRanges; }

    // Shows `document` (nullptr: none). A plain-text view lays every line of a document
    // out again when it is given one (it takes the document's layout over and sets the
    // layout's width); here the width is set only when it differs, so showing a long text
    // again costs what the screen shows.
    void showText(QTextDocument* document);
    // Sets the width `document`'s lines wrap at (laying them out again when it differs), in
    // a way that leaves no view owning the layout. Also for a document not shown yet (it may
    // be filled on another thread after this).
    static void prepareLayout(QTextDocument* document, int width);

    // Whether a key press is a command chord that must not insert its text.
    static bool typesNoText(const QKeyEvent* event);

    // Called when something is to be pasted while the view is read-only, before it gives up:
    // the owner may make it editable (a text still loading finishes its load).
    std::function<void()> onEditWanted;
    // Undo and redo (keys and menu) go here when set: the owner may step past the text
    // document's own history.
    std::function<void()> onUndoPast;
    std::function<void()> onRedoPast;

public slots:
    void undo();
    void redo();

public:
    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::blockBoundingRect;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    struct PaintData {
        QPainter& painter;
        QRect exposed;
        QPointF offset;
        int caretPosition; // -1 while the caret blinks off or the view has no focus
    };

    void stepOverPieceBreak(const QKeyEvent* event);
    void paintBackground(PaintData& data);
    void paintMatchHighlights(PaintData& data, const QTextBlock& block);
    void paintBlock(PaintData& data, const QTextBlock& block, const QRectF& blockRect);
    void paintFoldPlaceholder(PaintData& data, const QTextBlock& block);
    void paintCaret(PaintData& data, const QTextBlock& block);
    void paintExtraCarets(PaintData& data, const QTextBlock& block);

    QPointer<CodeFoldingManager> m_folding;
    // The viewport's width with and without the vertical scroll bar, as seen at this width
    // of the view (0: not seen yet).
    struct ViewportWidths {
        int viewWidth = 0;
        int withBar = 0;
        int withoutBar = 0;
    };
    ViewportWidths m_viewportWidths;
    void noteViewportWidth();
    std::shared_ptr<const MatchHighlights> m_matchHighlights;
    QColor m_backgroundColor{QColor::fromRgbF(0.12f, 0.12f, 0.14f)};
    QColor m_caretColor{Qt::white};
    QColor m_placeholderColor{QColor::fromRgbF(1, 1, 1, 0.5f)};
    QList<int> m_extraCarets; // sorted
    QColor m_extraCaretColor;
    qreal m_extraCaretWidth = 2;
    QList<PaintedRange> m_paintedRanges; // sorted by position
    QColor m_paintedRangeColor;
};
