#pragma once

#include "Core/Editor/EditorTheme.h"
#include "Models/Language.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

// A small overview of a text: one bar per line in a colour of its own rough kind, a band
// round the cursor's line and the cursor's line itself. A click asks, through the
// notification hub, to go to the line under it.
class MinimapNSView : public QWidget {
    Q_OBJECT
public:
    explicit MinimapNSView(QWidget* parent = nullptr);

    using QWidget::update;
    // Takes the text and what colours it, and repaints.
    void update(const QString& content, const EditorTheme& theme, Language language, int cursorLine);

    const QString& content() const { return m_content; }
    int cursorLine() const { return m_cursorLine; }
    int lineCount() const { return int(m_lines.size()); }
    // min((H − 20) / (2n), 1): one line is 2s high, with 10 above the first.
    double scale() const;
    // The line a click at `y` asks for (not clamped to the text); none where no finite
    // whole number comes out (a view 20 high has no scale).
    std::optional<int> lineAt(double y) const;
    // The colour of a line's bar, from how the trimmed line begins.
    static QColor lineColor(QStringView line, const EditorTheme& theme);

    // How many times the bars were drawn anew (a repaint of the same text reuses them).
    int barRenderCount() const { return m_barRenders; }
    // Bars filled so far: a render fills at most one per pixel row once bars are thinner
    // than a pixel, however many lines the text has.
    qint64 barsFilled() const { return m_barsFilled; }
    // The bars as last drawn (transparent where no bar is).
    const QImage& barsImage() const { return m_bars; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Line {
        int length;
        QColor color;
    };
    void renderBars();

    QString m_content;
    EditorTheme m_theme = EditorTheme::monokai();
    Language m_language = Language::plainText;
    int m_cursorLine = 1;
    std::vector<Line> m_lines{Line{0, {}}};
    QImage m_bars; // the bars at the current size, drawn once per text and size
    bool m_barsValid = false;
    int m_barRenders = 0;
    qint64 m_barsFilled = 0;
};
