/*
 * Builds a placeholder settings page: a tinted extension symbol, a title, a line of
 * secondary-coloured text and a button, stacked in one column and centred. The icon's pixmap is
 * repainted by the callback given to PaletteFollow, so its tint follows the palette it is handed.
 */
#include "ExtensionSettingsView.h"

#include "Style/Fonts.h"
#include "Style/PaletteFollow.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

ExtensionSettingsView::ExtensionSettingsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("extensionSettings"));
    // On the window's own colour: the tab pane's lighter grey of a dark appearance leaves the
    // secondary text too faint to read.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* icon = new QLabel(this);
    Symbols::tag(icon, QStringLiteral("puzzlepiece.extension"));
    PaletteFollow::follow(icon, [icon](const QPalette& palette) {
        // A 48×48 transparent canvas. The symbol fills its whole rect in the palette's secondary
        // colour, and end() finishes painting before the pixmap goes to the label.
        QPixmap pm(48, 48);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        Symbols::paintTinted(p, pm.rect(), QStringLiteral("puzzlepiece.extension"),
                             SystemColors::secondary(palette));
        p.end();
        icon->setPixmap(pm);
    });
    auto* title = new QLabel(QStringLiteral("Extensions"), this);
    title->setFont(Fonts::font(TextStyle::title2));
    auto* text = new QLabel(QStringLiteral("Extensions will be available in a future update."), this);
    text->setTextFormat(Qt::PlainText);
    Labels::useSecondaryColour(text);
    // Nothing to learn about yet: the button opens nothing.
    m_learnMore = new QPushButton(QStringLiteral("Learn More"), this);
    // Not auto-default, so the button does not take the default role when it has focus.
    m_learnMore->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    // The equal stretches above and below keep the column vertically centred.
    layout->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(icon), static_cast<QWidget*>(title), static_cast<QWidget*>(text),
                       static_cast<QWidget*>(m_learnMore)})
        layout->addWidget(w, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
