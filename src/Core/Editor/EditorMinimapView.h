#pragma once

#include "Core/Editor/EditorTheme.h"
#include "MinimapGeometry.h"
#include "Models/Language.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// The minimap right of the text: one thin bar per line, coloured by what the line looks
// like, and a box over the lines that are visible. A click or drag picks a line.
class QTextBlock;

class EditorMinimapView : public QWidget {
    Q_OBJECT
public:
    explicit EditorMinimapView(QWidget* parent = nullptr);

    QPointer<QPlainTextEdit> textView;
    Language language = Language::plainText; // kept for the container; bars do not depend on it
    std::function<void(int line)> onLineSelected;

    // The bars show the text view's lines. A whole new text (another document, a replaced
    // text) draws every bar again at the next paint.
    void textReplaced();
    // Lines firstLine..lastLine (0-based) of the text view changed. Only their bars are drawn
    // again, while that is exact; when lines came or went, or bars overlap, every bar is drawn
    // again once the edits pause (fullRedrawDelay), not per keystroke.
    void linesChanged(int firstLine, int lastLine, bool lineCountChanged);
    static constexpr int fullRedrawDelay = 150;
    // Below this many lines a full redraw is cheap enough to do at once.
    static constexpr int immediateRedrawLines = 2000;
    bool isFullRedrawPending() const { return m_fullRedraw.isActive(); }
    // Bars drawn so far and characters of lines read for them (work that must stay
    // proportional to an edit, not to the text).
    qint64 barsDrawn() const { return m_barsDrawn; }
    qint64 charactersRead() const { return m_charactersRead; }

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
    void drawBar(QPainter& painter, const QTextBlock& block, qsizetype index, double scale,
                 const QColor (&colours)[5]);
    void barColours(QColor (&colours)[5]) const;
    void invalidateBars();

    EditorTheme m_theme;
    // What the cached bars were drawn for.
    struct BarsKey {
        QSize size;
        qreal ratio = 0;
        EditorTheme theme;
        friend bool operator==(const BarsKey&, const BarsKey&) = default;
    };
    BarsKey m_barsKey;
    bool m_barsValid = false;
    double m_barsScale = 0;
    qsizetype m_barsLineCount = 0;
    QImage m_bars;
    QTimer m_fullRedraw;
    qint64 m_barsDrawn = 0;
    qint64 m_charactersRead = 0;
    MinimapGeometry::VisibleLines m_visibleLines;
};
