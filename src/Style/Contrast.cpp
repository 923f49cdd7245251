/*
 * Computes relative luminance and contrast ratios, then adjusts colours until they reach a given
 * contrast. readable() mixes a colour toward white or black, and faded() lowers a colour's alpha
 * but raises it again as far as needed. Both judge the colour through over(), as blended onto the
 * background, so a translucent colour counts as it looks.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {

namespace {

double linear(double v) {
    // Undoes the sRGB gamma curve on one channel in 0..1.
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

} // namespace

double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps black from dividing by zero: black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& colour, const QColor& background) {
    const double a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + background.redF() * (1 - a)),
                            float(colour.greenF() * a + background.greenF() * (1 - a)),
                            float(colour.blueF() * a + background.blueF() * (1 - a)));
}

QColor readable(const QColor& colour, const QColor& background, double minimumContrast) {
    // A background below luminance 0.18 counts as dark, so the colour moves toward white.
    const QColor towards = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    QColor mixed = colour;
    // Twenty steps of 5% each; at step 20 the colour is pure white or black with its own alpha,
    // and the loop stops there even if the contrast still falls short.
    for (int step = 1; step <= 20 && ratio(over(mixed, background), background) < minimumContrast; ++step) {
        const float t = step / 20.0f;
        mixed =
            QColor::fromRgbF(float(colour.redF() + (towards.redF() - colour.redF()) * t),
                             float(colour.greenF() + (towards.greenF() - colour.greenF()) * t),
                             float(colour.blueF() + (towards.blueF() - colour.blueF()) * t), colour.alphaF());
    }
    return mixed;
}

QColor faded(QColor colour, float opacity, const QColor& background, double minimumContrast) {
    const float full = colour.alphaF();
    float alpha = full * opacity;
    colour.setAlphaF(alpha);
    // Alpha climbs in steps of 0.02, capped at the colour's own alpha: a full alpha of 1.0 at
    // opacity 0.5 starts at 0.5 and can climb back to 1.0.
    while (alpha < full && ratio(over(colour, background), background) < minimumContrast) {
        alpha = std::min(full, alpha + 0.02f);
        colour.setAlphaF(alpha);
    }
    return colour;
}

} // namespace Contrast
