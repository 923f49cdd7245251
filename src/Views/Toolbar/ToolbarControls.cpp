/*
 * Paints the toolbar's square buttons, their toggle kind and the divider with QPainter, reading
 * colours from the palette at each paint. ToolbarButton tracks hover from enter and leave events
 * and paints a rounded square and a symbol from two virtual colour methods. ToolbarToggleButton
 * overrides both: while active it shows an accent tint and an accent symbol adjusted for contrast,
 * and otherwise falls back to the plain colours. Each state change calls update(), so the next
 * paint picks up the new colours.
 */
#include "ToolbarControls.h"
#include "Views/ThemeColors.h"

#include "Style/Contrast.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/SymbolPainter.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

using ThemeColors::withAlpha;

} // namespace

ToolbarButton::ToolbarButton(const QString& symbolName, const QString& help, QWidget* parent)
    : QAbstractButton(parent), m_symbolName(symbolName) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(28, 28);
    Symbols::tag(this, symbolName);
}

// Hover tints only an enabled button, at 10% of the primary colour; otherwise there is no square
// at all.
QColor ToolbarButton::backgroundColor() const {
    return m_hovered && isEnabled() ? withAlpha(SystemColors::primary(palette()), 0.1f)
                                    : QColor(Qt::transparent);
}

QColor ToolbarButton::symbolColor() const {
    const QColor primary = SystemColors::primary(palette());
    // A disabled button shows its symbol at 30% alpha.
    return isEnabled() ? primary : withAlpha(primary, 0.3f);
}

void ToolbarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor background = backgroundColor();
    // A fully transparent background skips the rounded-square fill entirely.
    if (background.alpha() > 0) {
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(square, background);
    }
    SymbolPainter::draw(p, m_symbolName, rect(), 14, symbolColor());
}

void ToolbarButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToolbarButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToolbarButton::changeEvent(QEvent* event) {
    // A disabled button loses its hover flag, so after re-enabling it shows the tint again only
    // once the pointer enters anew.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_hovered = false;
    QAbstractButton::changeEvent(event);
}

ToolbarToggleButton::ToolbarToggleButton(const QString& symbolName, const QString& help, QWidget* parent)
    : ToolbarButton(symbolName, help, parent) {}

void ToolbarToggleButton::setActive(bool active) {
    // An unchanged flag returns early, with no property write and no repaint.
    if (active == m_active)
        return;
    m_active = active;
    // Mirrors the flag in a dynamic property, so it can be read through the QObject property
    // system.
    setProperty("active", active);
    update();
}

QColor ToolbarToggleButton::backgroundColor() const {
    if (m_active)
        return withAlpha(SystemColors::accent(palette()), 0.15f);
    return ToolbarButton::backgroundColor();
}

QColor ToolbarToggleButton::symbolColor() const {
    if (!m_active)
        return SystemColors::primary(palette());
    // The accent on its own tint over the toolbar reads under 3:1: it is taken darker (or
    // lighter) just as far as it reads 4.5:1 as painted. The colour aims higher, because thin
    // strokes seldom cover a whole pixel and read fainter than their colour.
    const QColor face = Contrast::over(backgroundColor(), ThemeColors::gutter());
    return Contrast::readable(SystemColors::accent(palette()), face, 6);
}

ToolbarDivider::ToolbarDivider(QWidget* parent) : QWidget(parent) {
    setFixedSize(9, 20);
}

void ToolbarDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A one-pixel line at x 4 leaves four pixels on each side in the fixed 9-pixel width.
    p.fillRect(QRect(4, 0, 1, height()), withAlpha(SystemColors::primary(palette()), 0.15f));
}
