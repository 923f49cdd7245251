#include "ExtensionsView.h"

#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"
#include "Views/Sidebar/TintedSymbol.h"

#include <QLabel>
#include <QVBoxLayout>

ExtensionsView::ExtensionsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("extensionsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addStretch(1);

    auto* symbol = new QLabel(this);
    symbol->setPixmap(tintedSymbol(QStringLiteral("puzzlepiece.extension"),
                                   SystemColors::secondary(palette()), 40, devicePixelRatioF()));
    Symbols::tag(symbol, QStringLiteral("puzzlepiece.extension"));
    layout->addWidget(symbol, 0, Qt::AlignHCenter);

    QLabel* title = Labels::plain(QStringLiteral("Extensions"), this);
    title->setFont(Fonts::font(TextStyle::headline));
    layout->addWidget(title, 0, Qt::AlignHCenter);

    QLabel* soon = Labels::plain(QStringLiteral("Coming soon..."), this);
    Labels::useSecondaryColour(soon);
    layout->addWidget(soon, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
