/*
 * Renders a scaled-down overview of a text: one bar per line, a translucent band around the
 * cursor's line and a highlight on the cursor's line itself. update splits the content at the
 * editor's line breaks and records each line's length and a colour chosen from how the trimmed
 * line begins. The bars are drawn into a cached image that is redrawn only when the text, theme or
 * device-pixel size changes; m_barsValid and the image size track this. scale shrinks lines so all
 * of them fit the height, capped at 1, and lineAt inverts the same layout so a click can post
 * navigateToLine.
 */
#include "MinimapNSView.h"

#include "Core/Editor/LineBreakBridge.h"
#include "Services/NotificationHub.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <climits>
#include <cmath>

MinimapNSView::MinimapNSView(QWidget* parent) : QWidget(parent) {
    // Colours the single empty line the vector starts with, so a view shown before its first
    // update uses an empty text's colour.
    m_lines.front().color = lineColor(u"", m_theme);
}

namespace {

enum class LineKind { comment, string, keyword, text };

LineKind lineKind(QStringView line) {
    // Only spaces and tabs are trimmed, from both ends.
    const QStringView trimmed = [line] {
        qsizetype from = 0;
        qsizetype to = line.size();
        while (from < to && (line[from] == u' ' || line[from] == u'\t'))
            ++from;
        while (to > from && (line[to - 1] == u' ' || line[to - 1] == u'\t'))
            --to;
        return line.mid(from, to - from);
    }();
    // Only these first characters can begin a marked line: most lines stop here.
    if (trimmed.isEmpty() || !QStringView(u"/#-\"'fdcseiwr").contains(trimmed.front()))
        return LineKind::text;
    // Comment prefixes are tested before keywords, so "#include" counts as a comment, not as a
    // keyword.
    for (const char16_t* prefix : {u"//", u"#", u"--"})
        if (trimmed.startsWith(QStringView(prefix)))
            return LineKind::comment;
    if (trimmed.startsWith(u'"') || trimmed.startsWith(u'\''))
        return LineKind::string;
    // These are bare prefix matches with no word boundary: "format", "iffy" and "enumerate" all
    // count as keywords.
    for (const char16_t* prefix : {u"func", u"def", u"class", u"struct", u"enum", u"if", u"else", u"for",
                                   u"while", u"import", u"return"})
        if (trimmed.startsWith(QStringView(prefix)))
            return LineKind::keyword;
    return LineKind::text;
}

QColor faded(const CodableColor& color, float alpha) {
    QColor c = color.toQColor();
    c.setAlphaF(alpha);
    return c;
}

// Plain text bars are fainter (alpha 0.5) than the three marked kinds (alpha 0.6).
struct Palette {
    QColor comment, string, keyword, text;
    explicit Palette(const EditorTheme& theme)
        : comment(faded(theme.commentColor, 0.6f)), string(faded(theme.stringColor, 0.6f)),
          keyword(faded(theme.keywordColor, 0.6f)), text(faded(theme.textColor, 0.5f)) {}
    // The text case breaks out to the final return, so every kind reaches a return.
    const QColor& of(LineKind kind) const {
        switch (kind) {
        case LineKind::comment:
            return comment;
        case LineKind::string:
            return string;
        case LineKind::keyword:
            return keyword;
        case LineKind::text:
            break;
        }
        return text;
    }
};

} // namespace

QColor MinimapNSView::lineColor(QStringView line, const EditorTheme& theme) {
    return Palette(theme).of(lineKind(line));
}

void MinimapNSView::update(const QString& content, const EditorTheme& theme, Language language,
                           int cursorLine) {
    // Lines and bars are rebuilt only when the text or theme differ. A cursor move alone just
    // stores the new cursor line and repaints, reusing the cached bars.
    if (content != m_content || !(theme == m_theme)) {
        m_content = content;
        m_theme = theme;
        // Lines as the editor counts them: every break of the line-break set, CR LF once.
        m_lines.clear();
        const Palette palette(m_theme);
        const QStringView text(m_content);
        qsizetype start = 0;
        // The newline count is only a size hint; text broken by other separators grows the vector
        // as needed.
        m_lines.reserve(std::size_t(text.count(u'\n')) + 1);
        for (qsizetype i = 0; i < text.size();) {
            // Most characters are no break: only these can start one.
            const char16_t c = text[i].unicode();
            // Every character above 0x0D other than the listed code points is skipped without
            // asking LineBreakBridge, which keeps long lines cheap.
            if (c > 0x0D && c != 0x85 && c != 0x2028 && c != 0x2029 && c != 0xFDD0 && c != 0xFDD1) {
                ++i;
                continue;
            }
            // A character that passes the filter need not be a break: a length of 0 moves on by
            // one, while a longer break, such as CR LF, is skipped whole.
            const int breakLength = LineBreakBridge::breakAt(text, i);
            if (breakLength == 0) {
                ++i;
                continue;
            }
            const QStringView line = text.mid(start, i - start);
            m_lines.push_back({int(line.size()), palette.of(lineKind(line))});
            i += breakLength;
            start = i;
        }
        // The text after the last break is always a line, even when empty: "a\n" gives two lines,
        // the second 0 long, and an empty text gives one.
        const QStringView last = text.mid(start);
        m_lines.push_back({int(last.size()), palette.of(lineKind(last))});
        // The line list changed, so the next paint redraws the bars.
        m_barsValid = false;
    }
    m_language = language;
    m_cursorLine = cursorLine;
    QWidget::update();
}

// With height 220, 50 lines give 200 / 100 = 2, capped to 1, and 1000 lines give 0.1. At 20 high
// or less the scale is zero or negative, and bars are skipped.
double MinimapNSView::scale() const {
    return std::min((height() - 20.0) / (2.0 * double(m_lines.size())), 1.0);
}

std::optional<int> MinimapNSView::lineAt(double y) const {
    const double line = std::trunc((y - 10) / (2 * scale())) + 1;
    if (!std::isfinite(line) || line < double(INT_MIN) || line > double(INT_MAX))
        return std::nullopt;
    return int(line);
}

void MinimapNSView::renderBars() {
    m_barRenders++;
    // The image is sized in device pixels with the ratio set on it, so the painter below works in
    // logical coordinates.
    const QSize size = this->size() * devicePixelRatioF();
    m_bars = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_bars.setDevicePixelRatio(devicePixelRatioF());
    m_bars.fill(Qt::transparent);
    m_barsValid = true;
    const double s = scale();
    const double w = width();
    const double h = height();
    if (s <= 0 || w <= 0) // a view too small for a line draws no bars
        return;
    QPainter painter(&m_bars);
    // A bar fills 80% of its 2s slot, leaving a gap: at s = 1, bars 1.6 high sit 2 apart.
    const double barHeight = 2 * s * 0.8;
    const auto fill = [&](std::size_t i, double y) {
        // One logical pixel per character, capped at the width less the 2 px margins. Empty lines
        // fill nothing and are not counted.
        const double barWidth = std::min(double(m_lines[i].length), w - 4);
        if (barWidth > 0) {
            painter.fillRect(QRectF(2, y, barWidth, barHeight), m_lines[i].color);
            m_barsFilled++;
        }
    };
    const double dpr = devicePixelRatioF();
    // While a bar covers at least a device pixel, every line is drawn from the top until its y
    // passes the bottom.
    if (barHeight * dpr >= 1) {
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const double y = 2 * s * double(i) + 10;
            if (y > h)
                break;
            fill(i, y);
        }
        return;
    }
    // Bars thinner than a pixel: without antialiasing a bar covers the pixel row whose middle
    // it spans and nothing otherwise, and bars are further apart than they are high, so each
    // row shows at most one line's bar. Finding that line per row paints the same pixels
    // with work bounded by the view's height, not by the number of lines.
    const double step = 2 * s;
    const int rows = int(std::ceil(h * dpr)) + 1;
    for (int row = 0; row < rows; ++row) {
        const double middle = (double(row) + 0.5) / dpr; // in logical pixels
        // The lowest index whose bar could reach this row's middle, less one for margin; up to
        // four candidates follow. With dpr 1 and s = 0.1 (step 0.2, bar 0.16), row 20 has middle
        // 20.5 and from = floor(51.7) − 1 = 50.
        const double from = std::floor((middle - barHeight - 10) / step) - 1;
        for (double k = std::max(from, 0.0); k <= from + 3; ++k) {
            const std::size_t i = std::size_t(k);
            if (i >= m_lines.size())
                break;
            const double y = step * double(i) + 10;
            if (y > h)
                break;
            // A bar counts when its rounded top is this row and its rounded bottom lies past it.
            // In the example, index 50 (y 20, bottom 20.16) and index 51 (y 20.2, bottom 20.36)
            // both round to 20 and fail. Index 52 (y 20.4, bottom 20.56 → 21) is filled, and the
            // loop stops there, so each row fills at most once.
            if (qRound(y * dpr) == row && qRound((y + barHeight) * dpr) > row) {
                fill(i, y);
                break;
            }
        }
    }
}

void MinimapNSView::paintEvent(QPaintEvent* event) {
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), m_theme.backgroundColor.toQColor());
    const double s = scale();
    const double w = width();
    const int n = int(m_lines.size());
    if (s > 0) {
        // The band covers indices cursorLine − 20 to cursorLine + 20, clamped to [0, n];
        // cursorLine 5 gives 0 to 25. The qint64 arithmetic keeps an extreme cursorLine from
        // overflowing.
        const qint64 first = std::max(qint64(m_cursorLine) - 20, qint64(0));
        const qint64 last = std::min(qint64(m_cursorLine) + 20, qint64(n));
        if (last > first) {
            QColor band = m_theme.selectionColor.toQColor();
            band.setAlphaF(0.3f);
            painter.fillRect(QRectF(0, 2 * s * double(first) + 10, w, 2 * s * double(last - first)), band);
        }
        // The bars are redrawn after a text change, a resize, or a move to a screen with another
        // pixel ratio, because the cached image's size then differs.
        if (!m_barsValid || m_bars.size() != size() * devicePixelRatioF())
            renderBars();
        painter.drawImage(QPointF(0, 0), m_bars);
        QColor cursor(Qt::yellow);
        cursor.setAlphaF(0.5f);
        // Index cursorLine − 1 is the cursor's bar; the highlight extends 1 px above and below its
        // slot and is drawn over the bars.
        painter.fillRect(QRectF(0, 2 * s * (double(m_cursorLine) - 1) + 10 - 1, w, 2 * s + 2), cursor);
    }
    painter.setPen(QPen(m_theme.lineNumberColor.toQColor(), 1));
    painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
}

void MinimapNSView::mousePressEvent(QMouseEvent* event) {
    // The line is not clamped, so receivers may get a line past the end of the text, or below 1.
    if (const auto line = lineAt(event->position().y()))
        NotificationHub::shared().post(NotificationName::navigateToLine, *line);
}
