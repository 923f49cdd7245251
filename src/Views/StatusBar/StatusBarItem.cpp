/*
 * Draws the status bar's pieces. An item lays out padding, an optional 12 px symbol and a text
 * inside a fixed-size box 26 px high. It caches the measured text width, drops the cache when the
 * text, the width cap or the font changes, and asks for a new layout only when its width would
 * change. StatusBarMenu adds a QMenu that is created once, emptied and refilled by its builder on
 * each left click, and popped up above the item. A divider is a faint 1 px line.
 */
#include "StatusBarItem.h"
#include "Views/ThemeColors.h"

#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"
#include "Views/SymbolPainter.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Padding on each side of the content, symbol size and the gap after the symbol, all in pixels.
constexpr int padding = 10;
constexpr int itemIconSize = 12;
constexpr int itemSpacing = 4;
constexpr int fontSize = 11;

using ThemeColors::withAlpha;

// A name from outside must not reorder what is drawn after it.

} // namespace

StatusBarItem::StatusBarItem(const QString& icon, const QString& text, bool highlight, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_text(text), m_highlight(highlight) {
    setFont(Fonts::system(fontSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Symbols::tag(this, icon);
    setAccessibleName(text);
}

void StatusBarItem::setIcon(const QString& symbolName) {
    // Layout is redone only when the symbol appears or disappears, because sizeHint depends on
    // whether there is a symbol, not on which one.
    if (symbolName == m_icon)
        return;
    const bool resized = symbolName.isEmpty() != m_icon.isEmpty();
    m_icon = symbolName;
    Symbols::tag(this, symbolName);
    if (resized)
        updateGeometry();
    update();
}

void StatusBarItem::setText(const QString& text) {
    if (text == m_text)
        return;
    // The old width is measured before replacing the text, so it can be compared with the new
    // width after the cache is reset.
    const int before = textWidth();
    m_text = text;
    m_textWidth = -1;
    setAccessibleName(text);
    syncToolTip();
    // A caret move keeps "Ln 1, Col 1" as wide most of the time: no new layout then.
    if (textWidth() != before)
        updateGeometry();
    update();
}

void StatusBarItem::setMaximumTextWidth(int width) {
    // A cap of 0 or less disables clamping and eliding. Any change can alter both the tooltip and
    // the width.
    m_maxTextWidth = width;
    syncToolTip();
    updateGeometry();
}

int StatusBarItem::textWidth() const {
    // A pixel of slack: widths are rounded, and a text measured to fit must not be elided.
    if (m_textWidth < 0)
        m_textWidth = fontMetrics().horizontalAdvance(m_text) + 1;
    // Measured widths are cached with one pixel added. With a 240 cap, a 200 px text gives 201 and
    // a 300 px text gives 240.
    return m_maxTextWidth > 0 ? std::min(m_textWidth, m_maxTextWidth) : m_textWidth;
}

void StatusBarItem::syncToolTip() {
    // Resetting the cache here also covers setMaximumTextWidth. The tooltip holds the whole text
    // only when it is wider than the cap.
    m_textWidth = -1;
    const bool elided =
        m_maxTextWidth > 0 && fontMetrics().horizontalAdvance(Labels::isolated(m_text)) > m_maxTextWidth;
    setToolTip(elided ? Labels::plainToolTip(m_text) : QString());
}

QSize StatusBarItem::sizeHint() const {
    // Width is padding, text and padding, plus symbol and gap when there is a symbol. For example,
    // a 60 px text with a symbol gives 10+60+10+16 = 96 by 26.
    int width = padding + textWidth() + padding;
    if (!m_icon.isEmpty())
        width += itemIconSize + itemSpacing;
    return {width, 26};
}

void StatusBarItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_hovered)
        p.fillRect(rect(), withAlpha(SystemColors::primary(palette()), 0.08f));
    const QColor secondary = SystemColors::secondary(palette());
    int x = padding;
    if (!m_icon.isEmpty()) {
        SymbolPainter::draw(p, m_icon, QRect(x, 0, itemIconSize, height()), itemIconSize, secondary);
        x += itemIconSize + itemSpacing;
    }
    p.setPen(m_highlight ? SystemColors::accent(palette()) : secondary);
    // The text gets whatever width is left after the symbol and the right padding. A text that
    // does not fit strictly inside that width is elided in the middle.
    const int room = width() - x - padding;
    const QString shown = fontMetrics().horizontalAdvance(m_text) < room
                              ? m_text
                              : fontMetrics().elidedText(m_text, Qt::ElideMiddle, room);
    p.drawText(QRect(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               Labels::isolated(shown));
}

void StatusBarItem::changeEvent(QEvent* event) {
    // A new font invalidates the cached width, and the size hint follows it.
    if (event->type() == QEvent::FontChange) {
        m_textWidth = -1;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void StatusBarItem::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void StatusBarItem::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

StatusBarMenu::StatusBarMenu(const QString& icon, const QString& text, Builder menuContent, QWidget* parent)
    : StatusBarItem(icon, text, false, parent), m_menuContent(std::move(menuContent)) {
    setCursor(Qt::PointingHandCursor);
}

// The menu is created once, parented to the item and named after it. Each call clears it and
// refills it from the builder, so entries always reflect the moment of opening.
QMenu* StatusBarMenu::buildMenu() {
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(objectName() + QStringLiteral("Menu"));
    }
    m_menu->clear();
    if (m_menuContent)
        m_menuContent(m_menu);
    return m_menu;
}

void StatusBarMenu::openMenu() {
    QMenu* menu = buildMenu();
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // The popup's top edge is placed one menu height above the item, so the menu's bottom meets
    // the item's top.
    menu->popup(QPoint(topLeft.x(), topLeft.y() - menu->sizeHint().height()));
}

void StatusBarMenu::mousePressEvent(QMouseEvent* event) {
    // Only the left button opens the menu. Other buttons go to the base handling.
    if (event->button() == Qt::LeftButton)
        openMenu();
    else
        StatusBarItem::mousePressEvent(event);
}

StatusBarDivider::StatusBarDivider(QWidget* parent) : QWidget(parent) {
    setFixedSize(1, 26);
}

void StatusBarDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A 14 px line centred in the 26 px height starts at (26-14)/2 = 6.
    p.fillRect(QRect(0, (height() - 14) / 2, 1, 14), withAlpha(SystemColors::primary(palette()), 0.1f));
}
