#pragma once

#include "Core/Editor/EditorTheme.h"
#include "MinimapGeometry.h"
#include "Models/Language.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>

// The minimap right of the text: one thin bar per line, coloured by what the line looks
// like, and a box over the lines that are visible. A click or drag picks a line.
class EditorMinimapView : public QWidget {
    Q_OBJECT
public:
    explicit EditorMinimapView(QWidget* parent = nullptr);

    QPointer<QPlainTextEdit> textView;
    Language language = Language::plainText; // kept for the container; bars do not depend on it
    std::function<void(int line)> onLineSelected;

    // The text drawn: the user's text, one bar per line (no copy: strings share their data).
    // The bars show the text, so a new text needs a new paint.
    void setText(const QString& text) {
        m_text = text;
        ++m_textRevision;
        update();
    }
    const QString& text() const { return m_text; }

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

    EditorTheme m_theme;
    QString m_text;
    quint64 m_textRevision = 1;
    // What the cached bars were drawn for.
    struct BarsKey {
        // Not the text's address: a new text of the same length can be put where a freed one was.
        quint64 textRevision = 0;
        qsizetype lineCount = 0;
        QSize size;
        qreal ratio = 0;
        EditorTheme theme;
        friend bool operator==(const BarsKey&, const BarsKey&) = default;
    };
    BarsKey m_barsKey;
    QImage m_bars;
    MinimapGeometry::VisibleLines m_visibleLines;
};
