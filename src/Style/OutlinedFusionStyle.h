#pragma once

#include <QProxyStyle>

// Fusion, with the outlines of check boxes, radio buttons and text and number fields drawn
// so they stand out at least 3:1 from the window and from the field's own fill in light and
// dark palettes alike. Fusion takes its outline from the window colour made a little
// darker, which on a dark window is hardly darker than the field inside it.
// It also paints the prominent buttons (ProminentButton): a solid face and a label and
// symbol that read on it, where Fusion would lighten the accent to a pale gradient under
// a white label.
class OutlinedFusionStyle : public QProxyStyle {
    Q_OBJECT
public:
    OutlinedFusionStyle();

    // Half way between the window's colour and its text's.
    static QColor outline(const QPalette& palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
