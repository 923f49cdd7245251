/*
 * Measures contrast from a grabbed picture of a window rather than from palettes. counts tallies
 * the colours in a box clipped to the image, and mostCommon takes the winner as the background.
 * read sums the pixels standing out at least 1.5:1 from that background, then takes as ink the
 * most contrasting colour that, added to those above it, covers at least 3 pixels. readButton
 * finds a push button's face inside its contents rect, finds the columns that hold ink, splits off
 * the icon's width as the symbol and reads the rest as the label. Boxes are mapped with inWindow
 * because every shot is of the whole window.
 */
#include "PaintedContrast.h"

#include "Style/Contrast.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QList>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

namespace painted {

namespace {

// Standing out at least this much from the background counts as painted on it.
constexpr double standsOut = 1.5;

// Clipping the box to the image means a box reaching past the shot reads only the part that
// exists, and one wholly outside gives an empty hash. Forcing alpha to opaque makes colours that
// differ only in alpha count as one.
QHash<QRgb, int> counts(const QImage& shot, const QRect& box) {
    QHash<QRgb, int> result;
    const QRect r = box.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++result[shot.pixel(x, y) | 0xff000000];
    return result;
}

// Ties go to the smaller QRgb, so the result does not depend on hash order. An empty hash returns
// 0, which QColor turns into opaque black.
QRgb mostCommon(const QHash<QRgb, int>& counted) {
    QRgb best = 0;
    int most = 0;
    for (auto it = counted.cbegin(); it != counted.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < best)) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// The columns of `box` that hold ink on `background`.
std::pair<int, int> inkColumns(const QImage& shot, const QRect& box, const QColor& background) {
    int first = -1;
    int last = -1;
    const QRect r = box.intersected(shot.rect());
    // The scan goes column by column and stops in a column at its first pixel that stands out, so
    // each column is a yes or no. For ink in columns 10 to 40 this returns {10, 40}; first stays
    // -1 when nothing stands out.
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (Contrast::ratio(QColor(shot.pixel(x, y)), background) >= standsOut) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

std::string Reading::describe() const {
    return (ink.name() + QStringLiteral(" on ") + background.name() +
            QStringLiteral(" (%1 pixels, %2:1)").arg(inkPixels).arg(ratio, 0, 'f', 2))
        .toStdString();
}

Reading read(const QImage& shot, const QRect& box) {
    return read(shot, box, QColor(mostCommon(counts(shot, box))));
}

Reading read(const QImage& shot, const QRect& box, const QColor& background) {
    const QHash<QRgb, int> counted = counts(shot, box);
    Reading r;
    r.background = background;
    for (auto it = counted.cbegin(); it != counted.cend(); ++it)
        if (Contrast::ratio(QColor(it.key()), background) >= standsOut)
            r.inkPixels += it.value();
    // The colour that at least `enough` pixels reach: the solid core of glyphs and strokes.
    // A pixel or two (a corner, a speck) does not make the ink.
    const int enough = 3;
    // Example: ratio 7 on 1 pixel and ratio 5 on 4 pixels gives reached 1, then 5, so the ratio-5
    // colour is the ink and the lone speck is passed over. With fewer than 3 standing-out pixels
    // in all, ratio stays 1.
    QList<std::pair<double, QRgb>> inks;
    for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
        const double ratio = Contrast::ratio(QColor(it.key()), background);
        if (ratio >= standsOut)
            inks.append({ratio, it.key()});
    }
    std::sort(inks.begin(), inks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    int reached = 0;
    for (const auto& [ratio, colour] : inks) {
        reached += counted.value(colour);
        if (reached >= enough) {
            r.ratio = ratio;
            r.ink = QColor(colour);
            break;
        }
    }
    return r;
}

// Format_RGB32 keeps every pixel opaque, matching the alpha-forced keys that counts builds.
QImage shotOf(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Only the top-left point is mapped and the size is kept, so rect must be in the widget's own
// coordinates.
QRect inWindow(const QWidget* widget, const QRect& rect) {
    return {widget->mapTo(widget->window(), rect.topLeft()), rect.size()};
}

ButtonReading readButton(const QImage& windowShot, QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    // The auto-default feature is set so the option describes the button as the style paints it,
    // since subElementRect is given this option.
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    // Inside the face's border and the line within it.
    const QRect contents = button->style()
                               ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                               .adjusted(2, 2, -2, -2);
    const QRect box = inWindow(button, contents);
    ButtonReading result;
    result.face = QColor(mostCommon(counts(windowShot, box)));
    const auto [first, last] = inkColumns(windowShot, box, result.face);
    // No ink at all: the label keeps ratio 1 and 0 ink pixels on the face colour, and symbol stays
    // empty.
    if (first < 0) {
        result.label.background = result.face;
        return result;
    }
    QRect labelBox(first, box.top(), last - first + 1, box.height());
    // Example: first ink at 20 with a 16-pixel icon reads columns 20 to 35 as the symbol and
    // starts the label at 38. The face is passed as background because the icon may cover most of
    // its own box.
    if (!button->icon().isNull()) {
        const int iconWidth = button->iconSize().width();
        result.symbol = read(windowShot, QRect(first, box.top(), iconWidth, box.height()), result.face);
        labelBox.setLeft(first + iconWidth + 2);
    }
    result.label = read(windowShot, labelBox, result.face);
    return result;
}

Reading readCheckText(const QImage& windowShot, QAbstractButton* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    // Anything that is not a QCheckBox takes the radio button's contents rect.
    const bool check = qobject_cast<QCheckBox*>(box) != nullptr;
    const QRect text = box->style()->subElementRect(
        check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, box);
    // The text rect is clipped to the box's own rect before mapping, and its background comes from
    // the box's most common colour.
    return read(windowShot, inWindow(box, text.intersected(box->rect())));
}

} // namespace painted
