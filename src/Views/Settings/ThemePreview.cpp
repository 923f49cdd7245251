/*
 * Paints six lines of sample code, each a list of text runs coloured from an EditorTheme. lines()
 * rebuilds the runs from the theme on every call. sizeHint measures each line's joined text, while
 * paintEvent draws run by run, advancing x by each run's width. Both use the widget font and the
 * same padding and line spacing, so the hint fits what is painted.
 */
#include "ThemePreview.h"

#include "Style/Fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Inset, in pixels, on all four sides.
constexpr int padding = 12;
// Vertical gap between consecutive lines, in pixels.
constexpr int lineSpacing = 4;
} // namespace

QList<QList<ThemePreview::Run>> ThemePreview::lines(const EditorTheme& t) {
    const QColor number = t.lineNumberColor.toQColor();
    return {
        {{QStringLiteral("1  import SwiftUI"), t.keywordColor.toQColor()}},
        {{QStringLiteral("2  "), number},
         {QStringLiteral("// This is a comment"), t.commentColor.toQColor()}},
        {{QStringLiteral("3  "), number},
         {QStringLiteral("struct"), t.keywordColor.toQColor()},
         {QStringLiteral(" ContentView"), t.typeColor.toQColor()},
         {QStringLiteral(": "), t.textColor.toQColor()},
         {QStringLiteral("View"), t.typeColor.toQColor()},
         {QStringLiteral(" {"), t.textColor.toQColor()}},
        {{QStringLiteral("4  "), number},
         {QStringLiteral("    var"), t.keywordColor.toQColor()},
         {QStringLiteral(" message"), t.variableColor.toQColor()},
         {QStringLiteral(" = "), t.operatorColor.toQColor()},
         {QStringLiteral("\"Hello World\""), t.stringColor.toQColor()}},
        {{QStringLiteral("5  "), number},
         {QStringLiteral("    let"), t.keywordColor.toQColor()},
         {QStringLiteral(" count"), t.variableColor.toQColor()},
         {QStringLiteral(" = "), t.operatorColor.toQColor()},
         {QStringLiteral("42"), t.numberColor.toQColor()}},
        {{QStringLiteral("6  }"), t.textColor.toQColor()}},
    };
}

ThemePreview::ThemePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("themePreview"));
    // sizeHint and paintEvent both measure with this font.
    setFont(Fonts::monospaced(Fonts::pixelSize(TextStyle::body)));
    // Nothing is filled, so the parent's colour shows through behind the text.
    setAttribute(Qt::WA_TranslucentBackground);
}

void ThemePreview::setTheme(const EditorTheme& theme) {
    m_theme = theme;
    update();
}

QSize ThemePreview::sizeHint() const {
    const QFontMetrics fm(font());
    int width = 0;
    for (const QList<Run>& line : lines(m_theme)) {
        QString text;
        for (const Run& run : line)
            text += run.text;
        width = qMax(width, fm.horizontalAdvance(text));
    }
    // Six lines with five gaps between them; for example, a 16 px line height gives 6×16 + 5×4 +
    // 2×12 = 140 px. The 6 must match the number of lines that lines() returns.
    return {width + 2 * padding, 6 * fm.height() + 5 * lineSpacing + 2 * padding};
}

void ThemePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    int y = padding;
    for (const QList<Run>& line : lines(m_theme)) {
        int x = padding;
        for (const Run& run : line) {
            p.setPen(run.colour);
            // The baseline at y + ascent puts the top of the line at y.
            p.drawText(QPoint(x, y + fm.ascent()), run.text);
            x += fm.horizontalAdvance(run.text);
        }
        y += fm.height() + lineSpacing;
    }
}
