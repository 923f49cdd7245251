#pragma once

#include <QColor>

class QAbstractButton;
class QPalette;
class QWidget;

// The prominent kind of button (the design's bordered prominent style): filled with the
// accent colour, its label and symbol in one colour that reads on that fill. The style
// (OutlinedFusionStyle) paints it from the palette the button has at paint time, so it
// follows every switch of theme; disabled, it looks like any disabled button.
namespace ProminentButton {

inline constexpr const char* propertyName = "prominent";

// Marks `button` as prominent.
void apply(QAbstractButton* button);
bool isProminent(const QWidget* widget);

struct Colours {
    QColor fill;  // the button's face
    QColor label; // its text and symbol
};
// The colours of an enabled prominent button in `palette`: the label white, as the platform
// draws it, unless the accent is a light colour (then black); the fill the accent, taken
// darker (or lighter under a black label) just as far as the label needs to read on it
// 4.5:1.
Colours colours(const QPalette& palette);
// `colours(palette)` as they are while the button is pressed.
Colours pressedColours(const QPalette& palette);

} // namespace ProminentButton
