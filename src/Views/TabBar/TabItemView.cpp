/*
 * Draws and drives one document tab as a single custom-painted widget. The constructor connects to
 * the document's title and language signals, so the tab follows its document in place. A title
 * change clears the cached title width, refreshes the accessible name and tooltip, and asks the
 * layout to re-read the size hint. Selection and hover each ease a 0-to-1 progress value through
 * animate, and paintEvent reads those values for the body fill, title colour and close-button
 * opacity. A left press either selects the tab or arms the close button, which then fires on a
 * release inside it. The context menu is rebuilt on each request and forwards its entries to the
 * Actions callbacks.
 */
#include "TabItemView.h"
#include "Services/PlainLine.h"

#include "Style/Contrast.h"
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
#include <QVariantAnimation>

namespace {

constexpr int tabPadding = 12;
constexpr int badgeSize = 20;
constexpr int tabGap = 8;
constexpr int dotGap = 4;
constexpr int dotSize = 6;
constexpr int closeSize = 16;
constexpr int tabHeight = 32;
// Counts every TabItemView constructed in the process and is never decremented, so tabsBuilt
// reports constructions, not live tabs.
int builtCount = 0;

// Multiplies the colour's own alpha: a colour at alpha 0.5 scaled by 0.2 ends at 0.1.
QColor scaledAlpha(QColor c, float alpha) {
    c.setAlphaF(alpha * c.alphaF());
    return c;
}

// Interpolates each channel, alpha included, in a straight line: t = 0 gives from, t = 1 gives to,
// and 0.5 gives the midpoint.
QColor blend(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// The title is measured in the selected weight, so selecting a tab never moves the others.
QFont titleFont(bool selected) {
    return Fonts::system(12, selected ? QFont::Medium : QFont::Normal);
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
    // Tags the symbol for the starting language; the lambda above tags it again whenever the
    // language changes.
    Symbols::tag(this, badgeSymbol());
    // Sets the first accessible name and tooltip and marks the width as unmeasured.
    documentTitleChanged();
}

namespace {

const QString savingText = QStringLiteral(" Saving…");

} // namespace

void TabItemView::setSaving(bool saving) {
    // Returning early on an unchanged value avoids a needless relayout.
    if (saving == m_saving)
        return;
    m_saving = saving;
    // Reuses the title refresh because the saving suffix changes both the accessible name and the
    // size hint.
    documentTitleChanged();
}

void TabItemView::documentTitleChanged() {
    // -1 marks the cache as stale; titleWidth measures again only when it is next asked for.
    m_titleWidth = -1;
    setAccessibleName(m_saving ? title() + savingText : title());
    const QString path = filePath();
    // A document with no file falls back to its display name.
    setToolTip(Labels::plainToolTip(path.isEmpty() ? m_document->displayName() : path));
    updateGeometry();
    update();
}

QString TabItemView::filePath() const {
    const QUrl url = m_document->fileURL();
    // An empty URL gives an empty path, which the callers treat as "no file".
    return url.isEmpty() ? QString() : url.toLocalFile();
}

QEasingCurve TabItemView::easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

QRectF TabItemView::bodyRect() const {
    // The half-pixel inset puts antialiased edges on pixel centres. For a 100×32 tab the body
    // spans x 0.5–99.5 and y 0.5–30.5.
    return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
}

void TabItemView::animate(QVariantAnimation*& animation, qreal& value, bool on, int durationMs) {
    const qreal target = on ? 1.0 : 0.0;
    // A tab that is not on screen yet shows its state at once, as it was built with it.
    if (!isVisible()) {
        if (animation)
            animation->stop();
        value = target;
        update();
        return;
    }
    // Each animation is created once and reused. It is parented to the tab, so it is deleted with
    // it. The lambda writes through the captured reference to the member.
    if (!animation) {
        animation = new QVariantAnimation(this);
        animation->setEasingCurve(easeInOut());
        connect(animation, &QVariantAnimation::valueChanged, this, [this, &value](const QVariant& v) {
            value = v.toReal();
            update();
            // The selected tab's shadow lies partly outside the tab: the bar paints it.
            if (parentWidget())
                parentWidget()->update(geometry().adjusted(-6, -6, 6, 6));
        });
    }
    // Restarting from the current value lets a reversal continue from where the last run stopped.
    // A hover leaving at 0.6 runs 0.6→0, still over the full duration.
    animation->stop();
    animation->setDuration(durationMs);
    animation->setStartValue(value);
    animation->setEndValue(target);
    animation->start();
}

void TabItemView::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    setProperty("selected", selected);
    // The flag changes at once; only the painted look eases.
    animate(m_selectionAnimation, m_selectionProgress, selected, selectionAnimationMs);
    update();
}

QString TabItemView::badgeSymbol() const {
    return LanguageSymbol::symbolName(m_document->language());
}

QColor TabItemView::languageColor() const {
    const std::optional<SystemColor> named = LanguageSymbol::color(m_document->language());
    // A language without a named colour uses the secondary text colour.
    if (!named)
        return SystemColors::secondary(palette());
    return SystemColors::color(*named, SystemColors::isDarkAppearance(palette()));
}

int TabItemView::titleWidth() const {
    // The title is measured in the medium weight, plus 2 px of slack, and capped at 240. A name
    // that measures 300 px gives 240, and paintEvent elides it to fit 238.
    if (m_titleWidth < 0)
        m_titleWidth = std::min(
            QFontMetrics(titleFont(true)).horizontalAdvance(PlainLine::from(m_document->displayName())) + 2,
            maxTitleWidth);
    return m_titleWidth;
}

QSize TabItemView::sizeHint() const {
    // The " *" of a modified title is the dot's business here: the dot says it.
    int width = tabPadding + badgeSize + tabGap + titleWidth();
    if (m_document->isModified())
        width += QFontMetrics(titleFont(true)).horizontalAdvance(QStringLiteral(" *")) + dotGap + dotSize;
    if (m_saving)
        width += QFontMetrics(titleFont(true)).horizontalAdvance(savingText) + dotGap;
    // Worked example: an unmodified tab that is not saving, with a 100 px title, is 12 + 20 + 8 +
    // 100 + 8 + 16 + 12 = 176 px wide.
    width += tabGap + closeSize + tabPadding;
    return {width, tabHeight};
}

QRect TabItemView::closeButtonRect() const {
    // The button is right-aligned inside the padding and centred vertically: y = (32 − 16) / 2 =
    // 8. On a 176 px tab it starts at x = 148.
    return QRect(width() - tabPadding - closeSize, (tabHeight - closeSize) / 2, closeSize, closeSize);
}

void TabItemView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = SystemColors::primary(palette());
    const QColor secondary = SystemColors::secondary(palette());
    // Painting reads the progress values rather than the flags, so a look halfway through its
    // animation is blended.
    const qreal selected = m_selectionProgress;
    const qreal hovered = m_hoverProgress;
    QPainterPath shape;
    shape.addRoundedRect(bodyRect(), cornerRadius, cornerRadius);
    // The hover wash fades out as the selected body (with its shadow, painted by the bar)
    // fades in over it.
    if (hovered > 0 && selected < 1)
        p.fillPath(shape, scaledAlpha(primary, float(0.05 * hovered * (1 - selected))));
    if (selected > 0)
        p.fillPath(shape, scaledAlpha(ThemeColors::background(), float(selected)));

    int x = tabPadding;
    const QColor badgeColor = languageColor();
    // The badge tint goes from 10% alpha when unselected to 20% when selected.
    const QColor tint = scaledAlpha(badgeColor, float(0.1 + 0.1 * selected));
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    const QRect badge(x, (tabHeight - badgeSize) / 2, badgeSize, badgeSize);
    p.drawEllipse(badge);
    // The symbol in the language's colour, taken darker (or lighter) just as far as it reads on
    // its tint over the tab: yellow or orange on a light tab would hardly show. The colour aims
    // well above 4.5:1, because the thin strokes of a small symbol seldom cover a whole pixel
    // and read much fainter than their colour; as painted, they reach 4.5:1.
    const QColor tab =
        Contrast::over(scaledAlpha(ThemeColors::background(), float(selected)), ThemeColors::gutter());
    const QColor under = Contrast::over(tint, tab);
    SymbolPainter::draw(p, badgeSymbol(), badge, 12,
                        Contrast::readable(Contrast::over(badgeColor, under), under, 8));
    x += badgeSize + tabGap;

    // The weight follows the flag and switches at once, while the colour on the next line blends
    // with the progress value.
    const QFont font = titleFont(m_selected);
    p.setFont(font);
    p.setPen(blend(secondary, primary, selected));
    const QFontMetrics metrics(font);
    // A file's name is outside text: direction controls in it cannot reorder it ("txt.exe").
    const QString name = PlainLine::from(m_document->displayName());
    // Removes the 2 px slack that titleWidth added.
    const int room = titleWidth() - 2;
    // Elided only when it does not fit: right-to-left names measure the same either way.
    QString shown = Labels::isolated(
        metrics.horizontalAdvance(name) <= room ? name : metrics.elidedText(name, Qt::ElideMiddle, room));
    if (m_document->isModified())
        shown += QStringLiteral(" *");
    // When the document is modified, the measured width includes the " *", so the dot goes after
    // it.
    const int textWidth = QFontMetrics(font).horizontalAdvance(shown);
    p.drawText(QRect(x, 0, textWidth + 2, tabHeight), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               shown);
    if (m_document->isModified()) {
        const int dotX = x + textWidth + dotGap;
        p.setPen(Qt::NoPen);
        p.setBrush(SystemColors::color(SystemColor::orange, SystemColors::isDarkAppearance(palette())));
        p.drawEllipse(QRect(dotX, (tabHeight - dotSize) / 2, dotSize, dotSize));
    }
    if (m_saving) {
        int savingX = x + textWidth + dotGap;
        // With both showing, the saving text moves past the dot.
        if (m_document->isModified())
            savingX += dotSize;
        p.setPen(secondary);
        p.drawText(QRect(savingX, 0, QFontMetrics(font).horizontalAdvance(savingText) + 2, tabHeight),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, savingText);
    }

    // The close button fades in with either selection or hover, whichever is further along.
    const qreal closeOpacity = std::max(selected, hovered);
    if (closeOpacity > 0) {
        p.setOpacity(closeOpacity);
        const QRect close = closeButtonRect();
        if (hovered > 0) {
            QPainterPath square;
            square.addRoundedRect(QRectF(close), 4, 4);
            p.fillPath(square, scaledAlpha(primary, float(0.1 * hovered)));
        }
        SymbolPainter::draw(p, QStringLiteral("xmark"), close, 10, blend(secondary, primary, hovered));
        // Restores full opacity for anything painted after this.
        p.setOpacity(1);
    }
}

void TabItemView::enterEvent(QEnterEvent* event) {
    // The flag flips at once, so closeButtonVisible and hit-testing do not wait for the animation.
    m_hovered = true;
    animate(m_hoverAnimation, m_hoverProgress, true, hoverAnimationMs);
    update();
    QWidget::enterEvent(event);
}

void TabItemView::leaveEvent(QEvent* event) {
    m_hovered = false;
    animate(m_hoverAnimation, m_hoverProgress, false, hoverAnimationMs);
    update();
    QWidget::leaveEvent(event);
}

void TabItemView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        m_titleWidth = -1;
    QWidget::changeEvent(event);
}

void TabItemView::mousePressEvent(QMouseEvent* event) {
    // Cleared on every press, so a press that armed the button earlier cannot close the tab later.
    m_pressedOnClose = false;
    if (event->button() == Qt::LeftButton) {
        if (closeButtonVisible() && closeButtonRect().contains(event->position().toPoint())) {
            m_pressedOnClose = true; // closes on release, as a button does
            return;
        }
        // The tab is selected on press, not on release.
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
        // A release outside the button cancels the close, so dragging off the button aborts it.
        if (closeButtonRect().contains(at) && m_actions.onClose)
            m_actions.onClose();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

QMenu* TabItemView::buildContextMenu() {
    // One menu is kept for the tab and cleared before each build, so entries never pile up.
    if (!m_menu)
        m_menu = new QMenu(this);
    m_menu->clear();
    auto add = [this](const QString& text, const std::function<void()>& action) {
        QAction* item = m_menu->addAction(text);
        // Each entry holds its own copy of the callback; an empty callback makes the entry do
        // nothing.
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
    // Without a file, both path entries are shown but disabled.
    copy->setEnabled(!path.isEmpty());
    reveal->setEnabled(!path.isEmpty());
    return m_menu;
}

void TabItemView::contextMenuEvent(QContextMenuEvent* event) {
    // popup does not block; the menu stays owned by the tab for the next request.
    buildContextMenu()->popup(event->globalPos());
}
