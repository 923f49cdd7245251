#include "PanelStyle.h"

#include "Style/Fonts.h"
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
    int width = metrics.horizontalAdvance(text()) + 16;
    if (!icon().isNull())
        width += iconSize().width() + 4;
    return {width, QPushButton::sizeHint().height()};
}

namespace PanelStyle {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette p = line->palette();
    QColor c = p.color(QPalette::WindowText);
    c.setAlphaF(0.15);
    p.setColor(QPalette::WindowText, c);
    line->setPalette(p);
    return line;
}

void makeSmall(QAbstractButton* button) {
    button->setFont(Fonts::system(11));
    button->setIconSize(QSize(14, 14));
}

QAbstractButton* iconButton(const QString& symbol, const QString& help, QWidget* parent,
                            std::optional<QColor> colour) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setIconSize(QSize(16, 16));
    if (colour)
        Symbols::apply(button, symbol, *colour);
    else
        Symbols::apply(button, symbol);
    return button;
}

QLabel* symbolLabel(const QString& symbol, int size, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(symbol, size, colour, label->devicePixelRatioF()));
    Symbols::tag(label, symbol);
    return label;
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
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->viewport()->setAutoFillBackground(false);
    return list;
}

} // namespace PanelStyle
