/*
 * Builds the small widgets the source-control views share: a content-sized push button, icon
 * buttons and symbol labels that recolour with the palette, the text shown for an empty list, and
 * a configured list view for delegate-painted rows. Recolouring goes through PaletteFollow::follow
 * with a callback that reapplies the symbol in the tint for the palette it is given.
 */
#include "PanelStyle.h"

#include "Style/Fonts.h"
#include "Style/PaletteFollow.h"
#include "Style/Symbols.h"
#include "Views/Labels.h"

#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QToolButton>

SmallButton::SmallButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    PanelStyle::makeSmall(this);
}

QSize SmallButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // Width is the text plus 16 px, plus the icon and a 4 px gap when there is one: 40 px of text
    // and a 14 px icon give 74; the height stays the style's.
    int width = metrics.horizontalAdvance(text()) + 16;
    if (!icon().isNull())
        width += iconSize().width() + 4;
    return {width, QPushButton::sizeHint().height()};
}

namespace PanelStyle {

void makeSmall(QAbstractButton* button) {
    button->setFont(Fonts::system(11));
    button->setIconSize(QSize(14, 14));
}

QAbstractButton* iconButton(const QString& symbol, const QString& help, QWidget* parent,
                            PaletteFollow::Tint tint) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setIconSize(QSize(16, 16));
    // Without a tint the symbol is applied once, in its default colour.
    if (tint)
        PaletteFollow::follow(button, [button, symbol, tint](const QPalette& palette) {
            Symbols::apply(button, symbol, tint(palette));
        });
    else
        Symbols::apply(button, symbol);
    return button;
}

QLabel* symbolLabel(const QString& symbol, int size, PaletteFollow::Tint tint, QWidget* parent) {
    auto* label = new QLabel(parent);
    PaletteFollow::follow(label, [label, symbol, size, tint = std::move(tint)](const QPalette& palette) {
        // The pixmap is made at the label's device pixel ratio so it stays sharp on high-density
        // screens.
        label->setPixmap(Symbols::pixmap(symbol, size, tint(palette), label->devicePixelRatioF()));
    });
    Symbols::tag(label, symbol);
    return label;
}

PaletteFollow::Tint markTint(SystemColor colour) {
    // The colour is captured; dark or light is decided each time from the palette passed in.
    return [colour](const QPalette& palette) {
        return SystemColors::markColor(colour, SystemColors::isDarkAppearance(palette));
    };
}

QLabel* emptyListText(const QString& text, QWidget* parent) {
    QLabel* label = Labels::plain(text, parent);
    label->setFont(Fonts::font(TextStyle::caption));
    label->setContentsMargins(12, 12, 12, 12);
    Labels::useSecondaryColour(label);
    return label;
}

QListView* rowList(const QString& objectName, QAbstractItemModel* model, QAbstractItemDelegate* rows,
                   QWidget* parent) {
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setModel(model);
    list->setItemDelegate(rows);
    // One height for every row: the delegate's size hint must not vary between rows, as
    // FileStatusRow's does not.
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Its rows answer the pointer only, and without a selection it could show no focus: Tab
    // passes it by, as it does the other row lists; a click still takes the keys.
    list->setFocusPolicy(Qt::ClickFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    // WA_Hover makes the view repaint rows as the pointer enters and leaves them and sets
    // State_MouseOver in the option the delegate paints with.
    list->viewport()->setAttribute(Qt::WA_Hover);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->viewport()->setAutoFillBackground(false);
    return list;
}

} // namespace PanelStyle
