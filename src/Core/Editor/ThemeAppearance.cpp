/*
 * Builds the application-wide palette and puts it on the running application. The dark palette is
 * set role by role. The light palette starts from Fusion's standard palette and gets a blue
 * highlight. In both, the placeholder colour is then adjusted against the field background. apply
 * installs OutlinedFusionStyle only when that is not already the style, then sets the palette.
 */
#include "ThemeAppearance.h"

#include "Style/Contrast.h"
#include "Style/OutlinedFusionStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace ThemeAppearance {

namespace {

// Colours set without a group go to every colour group (active, inactive and disabled).
QPalette darkPalette() {
    QPalette p;
    const QColor window(0x32, 0x32, 0x32);
    const QColor base(0x1E, 0x1E, 0x1E);
    const QColor text(0xF0, 0xF0, 0xF0);
    const QColor disabledText(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::ToolTipBase, QColor(0x3C, 0x3C, 0x3C));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xFF, 0x45, 0x3A));
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x46, 0x46, 0x46));
    p.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
    p.setColor(QPalette::Dark, QColor(0x1A, 0x1A, 0x1A));
    p.setColor(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
    p.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x41, 0x9C, 0xFF));
    p.setColor(QPalette::LinkVisited, QColor(0xBF, 0x5A, 0xF2));
    // This must come after the all-group calls above, so these Disabled entries override the
    // shared text colours instead of being overwritten by them.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    return p;
}

QPalette lightPalette() {
    QPalette p;
    // The style object is created only to read its standard palette and is deleted at once; if it
    // cannot be created, the default-constructed palette is kept.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        p = fusion->standardPalette();
        delete fusion;
    }
    p.setColor(QPalette::Highlight, QColor(0x00, 0x7A, 0xFF));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// A field's hint steps back from typed text, but reads on the field 4.5:1 (with a little to
// spare): the toolkit's own hint colour (the text at half strength) reads only about 4:1.
void makePlaceholdersReadable(QPalette& p) {
    // The Disabled group is left alone, so greyed-out hints keep their dimmer colour.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = p.color(group, QPalette::Base);
        const QColor hint = Contrast::over(p.color(group, QPalette::PlaceholderText), base);
        p.setColor(group, QPalette::PlaceholderText, Contrast::readable(hint, base, 4.6));
    }
}

} // namespace

QPalette palette(bool dark) {
    QPalette p = dark ? darkPalette() : lightPalette();
    // Both variants go through the same placeholder adjustment.
    makePlaceholdersReadable(p);
    return p;
}

void apply(bool dark) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Checking the current style first avoids creating and installing a new style object on every
    // theme switch.
    if (!qobject_cast<OutlinedFusionStyle*>(QApplication::style()))
        QApplication::setStyle(new OutlinedFusionStyle);
    QApplication::setPalette(palette(dark));
}

} // namespace ThemeAppearance
