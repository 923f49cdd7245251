#pragma once

// Contrast read from painted pixels: what a text or a symbol is painted in against what it
// is painted on, both taken from a picture of the window, never from a palette.
#include <QColor>
#include <QImage>
#include <QRect>
#include <optional>
#include <string>

class QAbstractButton;
class QWidget;

namespace painted {

struct Reading {
    QColor background; // the most common colour of the box
    QColor ink;        // what is painted on it (see read)
    int inkPixels = 0; // how many pixels stand out
    double ratio = 1;  // ink against background; 1 when nothing stands out
    std::string describe() const;
};

// Reads `box` of `shot`. The pixels that stand out from the background at least 1.5:1 are
// the ink; its colour is the one that stands out most and that at least 3 of them (and 1 in
// 100) reach: the solid core of glyphs and strokes, not a speck or a border's corner.
Reading read(const QImage& shot, const QRect& box);
// The same on a background known beforehand (a button's face under a symbol that fills
// most of its box).
Reading read(const QImage& shot, const QRect& box, const QColor& background);

// A widget's picture as it shows in its window.
QImage shotOf(QWidget* window);
QRect inWindow(const QWidget* widget, const QRect& rect);

// A push button's face (inside its border) and what is painted on it: its symbol (the
// icon's width at the left of the ink) and its label (the rest).
struct ButtonReading {
    QColor face;
    std::optional<Reading> symbol;
    Reading label;
};
ButtonReading readButton(const QImage& windowShot, QAbstractButton* button);
// The text of a check box or radio button, beside its indicator.
Reading readCheckText(const QImage& windowShot, QAbstractButton* box);

} // namespace painted
