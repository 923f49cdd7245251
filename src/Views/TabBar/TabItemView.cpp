#include "TabItemView.h"

#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"
#include "Views/LanguageSymbol.h"
#include "Views/SymbolPainter.h"
#include "Views/ThemeColors.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int padding = 12;
constexpr int badgeSize = 20;
constexpr int gap = 8;
constexpr int dotGap = 4;
constexpr int dotSize = 6;
constexpr int closeSize = 16;
constexpr int tabHeight = 32;
int builtCount = 0;

QColor withAlpha(QColor c, float alpha) {
    c.setAlphaF(alpha * c.alphaF());
    return c;
}

// The title is measured in the selected weight, so selecting a tab never moves the others.
QFont titleFont(bool selected) {
    return Fonts::system(12, selected ? QFont::Medium : QFont::Normal);
}

QString isolated(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace

int TabItemView::tabsBuilt() {
    return builtCount;
}

TabItemView::TabItemView(DocumentPtr document, Actions actions, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_actions(std::move(actions)) {
    ++builtCount;
    setObjectName(QStringLiteral("tab"));
    setFixedHeight(tabHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
    connect(m_document.get(), &Document::titleChanged, this, &TabItemView::documentTitleChanged);
    connect(m_document.get(), &Document::languageChanged, this, [this] {
        Symbols::tag(this, badgeSymbol());
        update();
    });
    Symbols::tag(this, badgeSymbol());
    documentTitleChanged();
}

void TabItemView::documentTitleChanged() {
    m_titleWidth = -1;
    setAccessibleName(title());
    const QString path = filePath();
    setToolTip(Labels::plainToolTip(path.isEmpty() ? m_document->displayName() : path));
    updateGeometry();
    update();
}

QString TabItemView::filePath() const {
    const QUrl url = m_document->fileURL();
    return url.isEmpty() ? QString() : url.toLocalFile();
}

void TabItemView::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    setProperty("selected", selected);
    update();
}

QString TabItemView::badgeSymbol() const {
    return LanguageSymbol::symbolName(m_document->language());
}

QColor TabItemView::languageColor() const {
    const std::optional<SystemColor> named = LanguageSymbol::color(m_document->language());
    if (!named)
        return SystemColors::secondary(palette());
    return SystemColors::color(*named, SystemColors::isDarkAppearance(palette()));
}

int TabItemView::titleWidth() const {
    if (m_titleWidth < 0)
        m_titleWidth = std::min(
            QFontMetrics(titleFont(true)).horizontalAdvance(m_document->displayName()) + 2, maxTitleWidth);
    return m_titleWidth;
}

QSize TabItemView::sizeHint() const {
    // The " *" of a modified title is the dot's business here: the dot says it.
    int width = padding + badgeSize + gap + titleWidth();
    if (m_document->isModified())
        width += QFontMetrics(titleFont(true)).horizontalAdvance(QStringLiteral(" *")) + dotGap + dotSize;
    width += gap + closeSize + padding;
    return {width, tabHeight};
}

QRect TabItemView::closeButtonRect() const {
    return QRect(width() - padding - closeSize, (tabHeight - closeSize) / 2, closeSize, closeSize);
}

void TabItemView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = SystemColors::primary(palette());
    const QColor secondary = SystemColors::secondary(palette());
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    QPainterPath shape;
    shape.addRoundedRect(body, 8, 8);
    if (m_selected) {
        QPainterPath shadow;
        shadow.addRoundedRect(body.translated(0, 1), 8, 8);
        p.fillPath(shadow, withAlpha(primary, 0.2f));
        p.fillPath(shape, ThemeColors::background());
    } else if (m_hovered) {
        p.fillPath(shape, withAlpha(primary, 0.05f));
    }

    int x = padding;
    const QColor badgeColor = languageColor();
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(badgeColor, m_selected ? 0.2f : 0.1f));
    const QRect badge(x, (tabHeight - badgeSize) / 2, badgeSize, badgeSize);
    p.drawEllipse(badge);
    SymbolPainter::draw(p, badgeSymbol(), badge, 12, badgeColor);
    x += badgeSize + gap;

    const QFont font = titleFont(m_selected);
    p.setFont(font);
    p.setPen(m_selected ? primary : secondary);
    const QFontMetrics metrics(font);
    const QString name = m_document->displayName();
    const int room = titleWidth() - 2;
    // Elided only when it does not fit: right-to-left names measure the same either way.
    QString shown = isolated(
        metrics.horizontalAdvance(name) <= room ? name : metrics.elidedText(name, Qt::ElideMiddle, room));
    if (m_document->isModified())
        shown += QStringLiteral(" *");
    const int textWidth = QFontMetrics(font).horizontalAdvance(shown);
    p.drawText(QRect(x, 0, textWidth + 2, tabHeight), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               shown);
    if (m_document->isModified()) {
        const int dotX = x + textWidth + dotGap;
        p.setPen(Qt::NoPen);
        p.setBrush(SystemColors::color(SystemColor::orange, SystemColors::isDarkAppearance(palette())));
        p.drawEllipse(QRect(dotX, (tabHeight - dotSize) / 2, dotSize, dotSize));
    }

    if (closeButtonVisible()) {
        const QRect close = closeButtonRect();
        if (m_hovered) {
            QPainterPath square;
            square.addRoundedRect(QRectF(close), 4, 4);
            p.fillPath(square, withAlpha(primary, 0.1f));
        }
        SymbolPainter::draw(p, QStringLiteral("xmark"), close, 10, m_hovered ? primary : secondary);
    }
}

void TabItemView::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TabItemView::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void TabItemView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        m_titleWidth = -1;
    QWidget::changeEvent(event);
}

void TabItemView::mousePressEvent(QMouseEvent* event) {
    m_pressedOnClose = false;
    if (event->button() == Qt::LeftButton) {
        if (closeButtonVisible() && closeButtonRect().contains(event->position().toPoint())) {
            m_pressedOnClose = true; // closes on release, as a button does
            return;
        }
        if (m_actions.onSelect)
            m_actions.onSelect();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TabItemView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_pressedOnClose) {
        m_pressedOnClose = false;
        if (closeButtonRect().contains(at) && m_actions.onClose)
            m_actions.onClose();
        return;
    }
    // The middle button closes a tab, as in most editors and browsers.
    if (event->button() == Qt::MiddleButton && rect().contains(at) && m_actions.onClose) {
        m_actions.onClose();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

QMenu* TabItemView::buildContextMenu() {
    if (!m_menu)
        m_menu = new QMenu(this);
    m_menu->clear();
    auto add = [this](const QString& text, const std::function<void()>& action) {
        QAction* item = m_menu->addAction(text);
        connect(item, &QAction::triggered, this, [action] {
            if (action)
                action();
        });
        return item;
    };
    add(QStringLiteral("Close"), m_actions.onClose);
    add(QStringLiteral("Close Others"), m_actions.onCloseOthers);
    add(QStringLiteral("Close All"), m_actions.onCloseAll);
    m_menu->addSeparator();
    // The path as it is now: a Save As since the menu was built does not matter here.
    const QString path = filePath();
    QAction* copy = add(QStringLiteral("Copy Path"), [this, path] {
        if (!path.isEmpty() && m_actions.copyPath)
            m_actions.copyPath(path);
    });
    QAction* reveal = add(QStringLiteral("Reveal in File Manager"), [this, path] {
        if (!path.isEmpty() && m_actions.reveal)
            m_actions.reveal(path);
    });
    copy->setEnabled(!path.isEmpty());
    reveal->setEnabled(!path.isEmpty());
    return m_menu;
}

void TabItemView::contextMenuEvent(QContextMenuEvent* event) {
    buildContextMenu()->popup(event->globalPos());
}
