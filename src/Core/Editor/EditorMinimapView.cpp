#include "EditorMinimapView.h"

#include "LineBreakBridge.h"
#include "Style/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

QColor withAlpha(const CodableColor& color, float alpha) {
    QColor c = color.toQColor();
    c.setAlphaF(alpha);
    return c;
}

} // namespace

EditorMinimapView::EditorMinimapView(QWidget* parent) : QWidget(parent), m_theme(EditorTheme::monokai()) {}

void EditorMinimapView::setTheme(const EditorTheme& theme) {
    if (theme == m_theme)
        return;
    m_theme = theme;
    update();
}

void EditorMinimapView::setVisibleLines(MinimapGeometry::VisibleLines lines) {
    if (lines == m_visibleLines)
        return;
    m_visibleLines = lines;
    update();
}

QColor EditorMinimapView::lineColor(const EditorTheme& theme, QStringView line) {
    switch (MinimapGeometry::lineStyle(line)) {
    case MinimapGeometry::LineStyle::empty:
        return Qt::transparent;
    case MinimapGeometry::LineStyle::comment:
        return withAlpha(theme.commentColor, 0.7f);
    case MinimapGeometry::LineStyle::string:
        return withAlpha(theme.stringColor, 0.7f);
    case MinimapGeometry::LineStyle::keyword:
        return withAlpha(theme.keywordColor, 0.8f);
    case MinimapGeometry::LineStyle::plain:
        break;
    }
    return QColor::fromRgbF(1, 1, 1, 0.5f);
}

void EditorMinimapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qsizetype lineCount = textView && textView->document() ? textView->document()->blockCount() : 1;
    PaintData data{painter, MinimapGeometry::scale(height(), lineCount), lineCount};
    paintBackground(data);
    if (textView) {
        paintVisibleBox(data);
        paintBars(data);
    }
    paintEdges(data);
}

void EditorMinimapView::paintBackground(PaintData& data) {
    data.painter.fillRect(rect(),
                          MinimapGeometry::background(m_theme.backgroundColor.toQColor(), m_theme.isDark));
    data.painter.fillRect(QRectF(0, 0, 1, height()), withAlpha(m_theme.lineNumberColor, 0.4f));
}

void EditorMinimapView::paintVisibleBox(PaintData& data) {
    if (data.scale <= 0)
        return;
    const QColor box = m_theme.isDark ? QColor::fromRgbF(1, 1, 1, 0.1f) : QColor::fromRgbF(0, 0, 0, 0.08f);
    data.painter.fillRect(
        MinimapGeometry::visibleBox(m_visibleLines.first, m_visibleLines.last, data.scale, width()), box);
}

void EditorMinimapView::paintBars(PaintData& data) {
    // The bars change only with the text, the theme and the size, not with scrolling: they
    // are drawn into a layer once and that layer is put over the background and the box.
    const qreal ratio = devicePixelRatioF();
    const BarsKey key{m_textRevision, data.lineCount, size(), ratio, m_theme};
    if (!(key == m_barsKey) || m_bars.isNull()) {
        m_bars = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_bars.setDevicePixelRatio(ratio);
        m_bars.fill(Qt::transparent);
        QPainter layer(&m_bars);
        drawBars(layer, data.scale, data.lineCount);
        m_barsKey = key;
    }
    data.painter.drawImage(QPointF(0, 0), m_bars);
}

void EditorMinimapView::drawBars(QPainter& painter, double scale, qsizetype lineCount) {
    const qsizetype count = MinimapGeometry::barCount(height(), lineCount, scale);
    const double barHeight = MinimapGeometry::barHeight(scale);
    // One sample line of each style, in the order of LineStyle (a keyword needs a word after
    // it: a line is trimmed before it is classified).
    const QColor colours[] = {Qt::transparent, lineColor(m_theme, u"//"), lineColor(m_theme, u"\""),
                              lineColor(m_theme, u"let x"), lineColor(m_theme, u"x")};
    const QStringView text(m_text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < count && start <= text.size(); ++i) {
        // The line runs to the next break of the user's text (the lines the editor shows).
        qsizetype end = start;
        int breakLength = 0;
        while (end < text.size() && (breakLength = LineBreakBridge::breakAt(text, end)) == 0)
            ++end;
        const QStringView line = text.mid(start, end - start);
        start = end + std::max(breakLength, 1);
        const double barWidth = MinimapGeometry::barWidth(line.size(), width());
        if (barWidth <= 0)
            continue;
        const QColor& color = colours[int(MinimapGeometry::lineStyle(line))];
        if (color.alpha() == 0)
            continue;
        painter.fillRect(QRectF(2, MinimapGeometry::barTop(i, scale), barWidth, barHeight), color);
    }
}

void EditorMinimapView::paintEdges(PaintData& data) {
    QColor divider = SystemColors::color(SystemColor::gray);
    divider.setAlphaF(0.3f);
    data.painter.setPen(QPen(divider, 1));
    data.painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
    // The frame around the whole minimap, drawn over its content.
    data.painter.setPen(QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.3f), 1));
    data.painter.setBrush(Qt::NoBrush);
    data.painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

void EditorMinimapView::selectLineAt(double y) {
    if (!textView || !textView->document())
        return;
    const int line = MinimapGeometry::lineAt(y, height(), textView->document()->blockCount());
    if (onLineSelected)
        onLineSelected(line);
}

void EditorMinimapView::mousePressEvent(QMouseEvent* event) {
    selectLineAt(event->position().y());
}

void EditorMinimapView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        selectLineAt(event->position().y());
}
