/*
 * Marks a button as prominent with a dynamic property that the style reads, and works out the
 * button's fill and label colours from the palette's active highlight. The colours are computed
 * again each time they are asked for, so they follow the palette.
 */
#include "ProminentButton.h"

#include "Contrast.h"

#include <QAbstractButton>
#include <QPalette>

namespace ProminentButton {

namespace {

// 4.5:1 with a little to spare for rounding.
constexpr double labelContrast = 4.6;

} // namespace

void apply(QAbstractButton* button) {
    button->setProperty(propertyName, true);
    button->update();
}

bool isProminent(const QWidget* widget) {
    return widget && widget->property(propertyName).toBool();
}

Colours colours(const QPalette& palette) {
    const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor white(Qt::white);
    // A white label is kept if white stands 3:1 on the raw accent; Contrast::readable then shifts
    // the fill until the label reaches labelContrast.
    const QColor label = Contrast::ratio(white, accent) >= 3.0 ? white : QColor(Qt::black);
    return {Contrast::readable(accent, label, labelContrast), label};
}

Colours pressedColours(const QPalette& palette) {
    Colours c = colours(palette);
    // The pressed fill moves away from the label, darker(115) under white and lighter(110) under
    // black, so pressing only raises the contrast.
    c.fill = c.label == QColor(Qt::white) ? c.fill.darker(115) : c.fill.lighter(110);
    return c;
}

} // namespace ProminentButton
