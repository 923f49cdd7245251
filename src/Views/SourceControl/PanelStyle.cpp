#include "PanelStyle.h"

#include "Style/Fonts.h"
#include "Style/PaletteFollow.h"
#include "Style/Symbols.h"
#include "Views/Labels.h"

#include <QApplication>
#include <QEvent>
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

namespace {

void applyProminentColours(QAbstractButton* button) {
    // Built from the application's palette: the button's own one holds the colours set here.
    const QPalette app = QApplication::palette(button);
    QPalette p = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Button, app.color(group, QPalette::Highlight));
        p.setColor(group, QPalette::ButtonText, app.color(group, QPalette::HighlightedText));
    }
    for (const QPalette::ColorRole role : {QPalette::Button, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, app.color(QPalette::Disabled, role));
    button->setPalette(p);
}

class ProminentColours : public QObject {
public:
    explicit ProminentColours(QAbstractButton* button) : QObject(button), m_button(button) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_button && event->type() == QEvent::ApplicationPaletteChange)
            applyProminentColours(m_button);
        return false;
    }

private:
    QAbstractButton* m_button;
};

} // namespace

namespace PanelStyle {

QFrame* divider(QWidget* parent) {
    QFrame* line = PaletteFollow::faintLine(parent);
    line->setFixedHeight(1);
    return line;
}

void makeSmall(QAbstractButton* button) {
    button->setFont(Fonts::system(11));
    button->setIconSize(QSize(14, 14));
}

void makeProminent(QAbstractButton* button) {
    button->setProperty("prominent", true);
    applyProminentColours(button);
    new ProminentColours(button);
}

QAbstractButton* iconButton(const QString& symbol, const QString& help, QWidget* parent,
                            PaletteFollow::Tint tint) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setIconSize(QSize(16, 16));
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
        label->setPixmap(Symbols::pixmap(symbol, size, tint(palette), label->devicePixelRatioF()));
    });
    Symbols::tag(label, symbol);
    return label;
}

PaletteFollow::Tint markTint(SystemColor colour) {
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
