#pragma once

#include <atomic>

#include "Core/Editor/EditorTheme.h"
#include "LineBreakBridge.h"
#include "MinimapGeometry.h"
#include "Models/Language.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

// The minimap right of the text: one thin bar per line of the user's text (a long line laid
// out in pieces is one line), coloured by what the line looks like, and a box over the lines
// that are visible. A click or drag picks a line.
class QTextBlock;

class EditorMinimapView : public QWidget {
    Q_OBJECT
public:
    explicit EditorMinimapView(QWidget* parent = nullptr);

    QPointer<QPlainTextEdit> textView;
    Language language = Language::plainText; // kept for the container; bars do not depend on it
    std::function<void(int line)> onLineSelected;

    // The bars show the lines of the text view's text. A whole new text (another document, a
    // replaced text) draws every bar again at the next paint; until a long text's bars are
    // drawn, those of the text before stand in only when it was the same document's.
    void textReplaced();
    // Blocks firstBlock..lastBlock (0-based) of the text view changed. Only the bars of their
    // lines are drawn again, while that is exact. When lines came or went, or bars share
    // pixels, every bar is drawn again: at once for a short text, else off the main thread
    // (renderBars) by the pass that follows the edits, and handed in (setRenderedBars).
    void linesChanged(int firstBlock, int lastBlock);
    // The number of lines of the text shown (what the bars and clicks count).
    qsizetype lineCount() const;
    // Up to this many lines every bar is drawn on the main thread when needed.
    static constexpr int immediateRedrawLines = 2000;
    // Whether the bars shown are older than the text (a full redraw is on its way).
    bool isFullRedrawPending() const { return m_barsStale; }
    // Bars drawn on this thread so far and characters of lines read for them (work that must
    // stay proportional to an edit, not to the text).
    qint64 barsDrawn() const { return m_barsDrawn; }
    qint64 charactersRead() const { return m_charactersRead; }

    // What a layer of bars is drawn for.
    struct BarsKey {
        QSize size;
        qreal ratio = 0;
        EditorTheme theme;
        friend bool operator==(const BarsKey&, const BarsKey&) = default;
    };
    BarsKey barsKey() const;
    // Whether the bars of the whole text are drawn off the main thread (a long text).
    bool wantsRenderedBars() const;
    // The bars of every line of `text` (lines end at every line break), drawn for `key`.
    // Safe on any thread. Sets *lineCount to the number of lines. Given the kinds of the
    // text's breaks in order (`text` a document's raw text), a piece break ends no line.
    // Once `stop` is set (when given) it gives up and returns no image.
    static QImage renderBars(QStringView text, const BarsKey& key, qsizetype* lineCount,
                             const std::vector<LineBreakKind>& breakKinds = {},
                             const std::atomic_bool* stop = nullptr);
    // Takes bars drawn by renderBars for the current text; ignored when drawn for another size
    // or theme.
    void setRenderedBars(const QImage& bars, const BarsKey& key, qsizetype lineCount);
    // The number of lines the bars shown were drawn for.
    qsizetype barsLineCount() const { return m_barsLineCount; }
    // Asked (soon after a paint) when a long text's bars are missing.
    std::function<void()> onBarsWanted;

    const EditorTheme& theme() const { return m_theme; }
    void setTheme(const EditorTheme& theme);

    // The lines the text view shows (0-based first and last).
    MinimapGeometry::VisibleLines visibleLines() const { return m_visibleLines; }
    void setVisibleLines(MinimapGeometry::VisibleLines lines);

    // The colour of a line's bar (transparent: no bar).
    static QColor lineColor(const EditorTheme& theme, QStringView line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct PaintData {
        QPainter& painter;
        double scale;
        qsizetype lineCount;
    };
    void paintBackground(PaintData& data);
    void paintVisibleBox(PaintData& data);
    void paintBars(PaintData& data);
    void drawBars(QPainter& painter, double scale, qsizetype lineCount);
    void paintEdges(PaintData& data);
    void selectLineAt(double y);
    // Draws the bar of the line that starts at `block`; returns the block after that line.
    QTextBlock drawBar(QPainter& painter, const QTextBlock& block, qsizetype index, double scale,
                       const QColor (&colours)[5]);
    // The first block of the 0-based line `line`, and the line of a block.
    QTextBlock firstBlockOfLine(qsizetype line) const;
    qsizetype lineOfBlock(int block) const;
    static void barColours(const EditorTheme& theme, QColor (&colours)[5]);
    void invalidateBars();

    EditorTheme m_theme;
    BarsKey m_barsKey; // what the cached bars were drawn for
    bool m_barsValid = false;
    bool m_barsStale = false;
    bool m_barsRequested = false;
    double m_barsScale = 0;
    qsizetype m_barsLineCount = 0;
    QImage m_bars;
    // The text the bars were drawn for: another document's never stand in.
    QPointer<QTextDocument> m_barsDocument;
    qint64 m_barsDrawn = 0;
    qint64 m_charactersRead = 0;
    MinimapGeometry::VisibleLines m_visibleLines;
};
