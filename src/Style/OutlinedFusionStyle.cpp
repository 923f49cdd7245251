/*
 * A proxy over Qt's Fusion style that strokes borders again in an outline colour halfway between
 * the window and text colours. This covers check boxes, radio buttons, line edits, text edits and
 * spin boxes. It also paints enabled prominent buttons with a flat face and a label in one colour.
 * Each override lets Fusion draw first and then draws over the result, except for a prominent
 * button's panel, which replaces Fusion's. Check boxes and radio buttons that show keyboard focus,
 * and focused line edits and spin boxes, keep Fusion's own focus look.
 */
#include "OutlinedFusionStyle.h"

#include "ProminentButton.h"
#include "Symbols.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>

namespace {

bool outlineShowsKeyboardFocus(const QStyleOption* option) {
    // Focus alone is not enough: the state must also carry State_KeyboardFocusChange, which Qt
    // sets once focus has been moved with the keyboard.
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

// A field's border: Fusion's rounded rectangle, in the outline colour.
void strokeFieldBorder(QPainter* painter, const QRect& rect, const QColor& colour) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel shift puts the one-pixel pen on pixel centres so antialiasing draws a sharp
    // line, and shrinking the rect by one keeps the right and bottom edges inside it.
    painter->translate(0.5, 0.5);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(colour);
    painter->drawRoundedRect(rect.adjusted(0, 0, -1, -1), 2, 2);
    painter->restore();
}

bool isOutlinedTextEdit(const QWidget* widget) {
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

bool isEnabledProminent(const QStyleOption* option, const QWidget* widget) {
    return (option->state & QStyle::State_Enabled) && ProminentButton::isProminent(widget);
}

// The face of an enabled prominent button: one solid colour (a gradient would leave part of
// the label on a lighter shade), a slightly darker edge, and a ring inside it in the
// label's colour while the keyboard focus is on it.
void paintProminentPanel(const QStyleOption* option, QPainter* painter) {
    // State_On covers a checkable button that is toggled on, so it looks pressed as well.
    const bool pressed = option->state & (QStyle::State_Sunken | QStyle::State_On);
    const ProminentButton::Colours colours = pressed ? ProminentButton::pressedColours(option->palette)
                                                     : ProminentButton::colours(option->palette);
    // Moved half a pixel in on each side so the antialiased one-pixel edge falls wholly inside the
    // button's rect.
    const QRectF face = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // darker(120) divides the fill's brightness by 1.2 for the edge.
    painter->setPen(colours.fill.darker(120));
    painter->setBrush(colours.fill);
    painter->drawRoundedRect(face, 3, 3);
    if (outlineShowsKeyboardFocus(option)) {
        QColor ring = colours.label;
        ring.setAlphaF(0.8f);
        painter->setPen(QPen(ring, 1));
        painter->setBrush(Qt::NoBrush);
        // Two pixels inside the face, so the ring sits clear of the edge.
        painter->drawRoundedRect(face.adjusted(2, 2, -2, -2), 2, 2);
    }
    painter->restore();
}

} // namespace

// QProxyStyle owns the Fusion style it is given, and every call not overridden here goes to it.
OutlinedFusionStyle::OutlinedFusionStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QColor OutlinedFusionStyle::outline(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // Takes the mean of each channel: black text on a white window gives mid grey (0.5, 0.5, 0.5).
    return QColor::fromRgbF((window.redF() + text.redF()) / 2, (window.greenF() + text.greenF()) / 2,
                            (window.blueF() + text.blueF()) / 2);
}

void OutlinedFusionStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                        QPainter* painter, const QWidget* widget) const {
    if (element == PE_PanelButtonCommand && isEnabledProminent(option, widget)) {
        paintProminentPanel(option, painter);
        return;
    }
    // Fusion draws first, and the cases below draw over its result.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const QColor colour = outline(option->palette);
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        // A box showing keyboard focus keeps Fusion's focus drawing, uncovered by the outline.
        if (outlineShowsKeyboardFocus(option))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->translate(0.5, 0.5);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(colour);
        // Uses the same half-pixel rule as strokeFieldBorder, but as a square without rounded
        // corners.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    case PE_IndicatorRadioButton: {
        if (outlineShowsKeyboardFocus(option))
            return;
        // Fusion's circle, stroked again.
        const QRect rect = option->rect;
        // An odd width gives an odd diameter and an even one is rounded up: width 13 gives 13 /
        // 2.0 - 1 = 5.5, and width 14 gives (14 + 1) / 2.0 - 1 = 6.5.
        const QPointF centre = rect.center() + QPoint(1, 1);
        const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(colour);
        painter->drawEllipse(centre, radius, radius);
        painter->restore();
        return;
    }
    case PE_FrameLineEdit:
        // A focused line edit is left to Fusion, which draws its focus border itself.
        if (!(option->state & State_HasFocus))
            strokeFieldBorder(painter, option->rect, colour);
        return;
    case PE_Frame:
        // Fusion draws a line edit's focus itself; a text edit with the keyboard would show no
        // frame at all, so its border takes the accent then, as a focused line edit's does.
        if (isOutlinedTextEdit(widget))
            strokeFieldBorder(painter, option->rect,
                              (option->state & State_HasFocus) ? option->palette.color(QPalette::Highlight)
                                                               : colour);
        // Frames of any other widget keep Fusion's drawing untouched.
        return;
    default:
        return;
    }
}

void OutlinedFusionStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // qstyleoption_cast gives null when the option is not a button option, and that case also goes
    // straight to Fusion.
    if (element != CE_PushButtonLabel || !button || !isEnabledProminent(option, widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Label and symbol in the one colour that reads on the face.
    QStyleOptionButton label = *button;
    const QColor colour = ProminentButton::colours(option->palette).label;
    // Both text roles in the active and inactive groups, so the label keeps its colour when the
    // window loses focus; only enabled buttons get here, so the disabled group is left alone.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText})
            label.palette.setColor(group, role, colour);
    const QString symbol = widget->property(Symbols::propertyName).toString();
    // Only a button that already shows an icon and names a symbol gets the icon redrawn in the
    // label colour; any other icon is drawn as given.
    if (!label.icon.isNull() && !symbol.isEmpty())
        label.icon = Symbols::icon(symbol, colour);
    QProxyStyle::drawControl(element, &label, painter, widget);
}

void OutlinedFusionStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const {
    // Fusion draws the whole spin box first, and the border then goes on top.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* spinBox = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    // Follows the same rule as line edits: a frameless spin box gets no border, and a focused one
    // keeps Fusion's focus border.
    if (control == CC_SpinBox && spinBox && spinBox->frame && !(option->state & State_HasFocus))
        strokeFieldBorder(painter, option->rect, outline(option->palette));
}
