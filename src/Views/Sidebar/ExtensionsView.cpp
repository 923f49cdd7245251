/*
 * Builds a centred placeholder column of a tinted puzzle symbol, a headline title and a
 * secondary-coloured note, with nothing to click.
 */
#include "ExtensionsView.h"

#include "Style/Fonts.h"
#include "Style/PaletteFollow.h"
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
    // This stretch and the one after the note both have factor 1, so the group sits vertically
    // centred whatever the widget's height.
    layout->addStretch(1);

    auto* symbol = new QLabel(this);
    // The 40-pixel symbol is tinted from the palette the callback receives and rendered at the
    // label's device pixel ratio, so it stays sharp on high-density screens.
    PaletteFollow::follow(symbol, [symbol](const QPalette& palette) {
        symbol->setPixmap(tintedSymbol(QStringLiteral("puzzlepiece.extension"),
                                       SystemColors::secondary(palette), 40, symbol->devicePixelRatioF()));
    });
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
