#include "TabStripButton.h"

#include "SourceControlTabs.h"
#include "Style/Contrast.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int symbolSize = 13;
constexpr int gap = 4;
constexpr int padX = 8;
constexpr int padY = 4;
constexpr int badgePadX = 4;
constexpr int badgePadY = 1;
// 4.5:1 as painted: small text's strokes seldom cover a whole pixel and read fainter than their
// colour, so the colour aims higher.
constexpr double readableContrast = 6;

QFont titleFont() {
    return Fonts::system(11, QFont::Medium);
}
QFont badgeFont() {
    return Fonts::system(9, QFont::DemiBold);
}
// Counts up to this many digits fit in the room every badge keeps.
constexpr int reservedDigits = 3;

// The width of `digits` of the widest digit in the badge's font, and a pixel for rounding.
int badgeTextRoom(int digits) {
    const QFontMetrics metrics(badgeFont());
    QChar widest = u'0';
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1)) {
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
            widest = digit;
    }
    return metrics.horizontalAdvance(QString(digits, widest)) + 1;
}
} // namespace

TabStripButton::TabStripButton(SourceControlTab tab, QWidget* parent) : QAbstractButton(parent), m_tab(tab) {
    setObjectName(QStringLiteral("tab_") + SourceControlTabs::rawValue(tab));
    setText(SourceControlTabs::title(tab));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    Symbols::apply(this, SourceControlTabs::symbol(tab));
}

void TabStripButton::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TabStripButton::setBadgeCount(std::optional<int> count) {
    if (count && *count < 1)
        count.reset();
    if (m_badge == count)
        return;
    const QSize before = sizeHint();
    m_badge = count;
    // The room for the badge stays as it was: a new count must not move the tabs under the
    // pointer (only a count of more digits than the room holds needs more).
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QString TabStripButton::badgeText() const {
    return m_badge ? QString::number(*m_badge) : QString();
}

QRect TabStripButton::badgeRect() const {
    if (!m_badge)
        return {};
    // After the symbol and the title, at the start of the room kept for it.
    const int x = padX + symbolSize + gap + QFontMetrics(titleFont()).horizontalAdvance(text()) + gap;
    const QFontMetrics badge(badgeFont());
    const int boxHeight = badge.height() + 2 * badgePadY;
    return {x, height() / 2 - boxHeight / 2, badge.horizontalAdvance(badgeText()) + 2 * badgePadX, boxHeight};
}

QSize TabStripButton::sizeHint() const {
    const QFontMetrics title(titleFont());
    int width = padX + symbolSize + gap + title.horizontalAdvance(text()) + padX;
    // Every tab that can show a count keeps the room for one, shown or not.
    if (SourceControlTabs::hasBadge(m_tab)) {
        const int digits = std::max<int>(reservedDigits, int(badgeText().size()));
        width += gap +
                 std::max(badgeTextRoom(digits), QFontMetrics(badgeFont()).horizontalAdvance(badgeText())) +
                 2 * badgePadX;
    }
    return {width, std::max(symbolSize, title.height()) + 2 * padY};
}

void TabStripButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& p = palette();
    const QColor accent = SystemColors::accent(p);
    // What the title and the count are painted on, as painted: the panel, the chosen tab's tint
    // over it, and the badge's over that. Each text is taken darker (or lighter) just as far as it
    // reads on its own face 4.5:1 (the accent on its own tint reads under 3:1).
    QColor face = p.color(QPalette::Window);
    if (m_selected) {
        QColor fill = accent;
        fill.setAlphaF(0.18);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(path, fill);
        face = Contrast::over(fill, face);
    }
    // The keyboard reaches the tabs with Tab: the one it is on shows a ring.
    if (hasFocus()) {
        QPen ring(accent, 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
    QColor foreground = m_selected ? accent : SystemColors::primary(p);
    if (!m_selected)
        foreground.setAlphaF(0.85);
    const QColor shown = foreground;
    foreground = Contrast::readable(Contrast::over(shown, face), face, readableContrast);

    int x = padX;
    const int mid = height() / 2;
    Symbols::paintTinted(painter, QRect(x, mid - symbolSize / 2, symbolSize, symbolSize),
                         SourceControlTabs::symbol(m_tab), foreground);
    x += symbolSize + gap;
    const QFontMetrics title(titleFont());
    painter.setFont(titleFont());
    painter.setPen(foreground);
    painter.drawText(QRect(x, 0, title.horizontalAdvance(text()) + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    if (m_badge) {
        const QString count = badgeText();
        const QRect box = badgeRect();
        QColor fill = accent;
        fill.setAlphaF(0.25);
        QPainterPath path;
        path.addRoundedRect(QRectF(box), 4, 4);
        painter.fillPath(path, fill);
        const QColor badgeFace = Contrast::over(fill, face);
        painter.setPen(Contrast::readable(Contrast::over(shown, badgeFace), badgeFace, readableContrast));
        painter.setFont(badgeFont());
        painter.drawText(box, Qt::AlignCenter, count);
    }
}
