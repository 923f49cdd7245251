/*
 * Renders soft shadows for rounded rectangles. roundedRect draws the shape's alpha into a padded
 * image, blurs it with three horizontal-plus-vertical box-blur passes, then tints it with the
 * colour. paintRoundedRect caches those images by size, radii, colour and pixel ratio, and draws
 * one shifted by the padding. RoundedShadowEffect draws that shadow behind a widget's picture,
 * which it fills into the same rounded shape. margin() sets the padding all of them share.
 */
#include "Shadow.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace Shadow {

namespace {

// One pass of a running-sum box blur over the alpha channel, along rows or columns.
void boxBlur(std::vector<float>& alpha, int width, int height, int box, bool alongRows) {
    // A box of 0 leaves the alpha unchanged.
    if (box < 1)
        return;
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    // Holds a copy of the line, so the sums read pre-blur values while at() overwrites in place.
    std::vector<float> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        // Maps position i along the line to the row-major index, by row or by column.
        const auto at = [&](int i) -> float& {
            return alongRows ? alpha[size_t(l) * size_t(width) + size_t(i)]
                             : alpha[size_t(i) * size_t(width) + size_t(l)];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        float sum = 0;
        // The initial window is centred on position 0; samples outside the line count as zero
        // alpha, so the edges fade out.
        for (int i = -box; i <= box; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0.0f;
        // The window is 2·box+1 wide; for example, box 3 averages 7 samples.
        const float scale = 1.0f / float(2 * box + 1);
        for (int i = 0; i < length; ++i) {
            at(i) = sum * scale;
            const int out = i - box;
            const int in = i + box + 1;
            // Slides the window one step: it adds the sample entering at i+box+1 and drops the one
            // leaving at i−box.
            sum += (in < length ? line[size_t(in)] : 0.0f) - (out >= 0 ? line[size_t(out)] : 0.0f);
        }
    }
}

} // namespace

int margin(qreal radius) {
    // Room for the blur to spread; for example, radius 10 gives ceil(15)+1 = 16. A radius of zero
    // or less means no padding.
    return radius <= 0 ? 0 : int(std::ceil(radius * 1.5)) + 1;
}

QImage roundedRect(QSizeF size, qreal cornerRadius, qreal radius, const QColor& colour,
                   qreal devicePixelRatio) {
    const int pad = margin(radius);
    // The logical size plus padding on each side, in device pixels: for example, 100×40 with
    // radius 10 at ratio 2 gives 132×72 × 2 = 264×144.
    const QSize pixels =
        (QSizeF(size.width() + 2 * pad, size.height() + 2 * pad) * devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return {};
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // Scoped so the painter finishes before the pixels are read below.
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(devicePixelRatio, devicePixelRatio);
        p.setPen(Qt::NoPen);
        // Only the alpha is kept, so the fill colour's RGB does not matter.
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(pad, pad), size), cornerRadius, cornerRadius);
    }
    const int w = pixels.width();
    const int h = pixels.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(row[x])) / 255.0f;
    }
    // Three box blurs approximate a Gaussian of standard deviation sigma.
    const double sigma = radius / 2.0 * devicePixelRatio;
    // Box half-width from sigma: radius 10 at ratio 1 gives sigma 5, then (√101 − 1)/2 ≈ 4.52,
    // which rounds to 5.
    const int box = int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, w, h, box, true);
        boxBlur(alpha, w, h, box, false);
    }
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            QColor c = colour;
            // The colour's own alpha scales the blurred coverage, which is clamped to 0–1.
            c.setAlphaF(colour.alphaF() * std::clamp(alpha[size_t(y) * size_t(w) + size_t(x)], 0.0f, 1.0f));
            // Premultiplied to match the image format.
            row[x] = qPremultiply(c.rgba());
        }
    }
    // Makes the image paint at its logical size.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void paintRoundedRect(QPainter& painter, const QRectF& rect, qreal cornerRadius, qreal radius,
                      const QColor& colour, QPointF offset) {
    if (rect.isEmpty())
        return;
    // Falls back to 1 when the painter has no device.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rows repaint often (hover, selection): keep the few shadows in use.
    static QHash<QString, QImage> cache;
    // The key covers every input that changes the image; the offset is left out because it only
    // moves the draw position.
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(cornerRadius)
                            .arg(radius)
                            .arg(colour.name(QColor::HexArgb))
                            .arg(ratio);
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // Once the cache passes 64 entries it is emptied wholesale, which bounds memory without
        // tracking use.
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(key, roundedRect(rect.size(), cornerRadius, radius, colour, ratio));
    }
    const int pad = margin(radius);
    // Drawn pad up and left, so the blurred shape lands on rect shifted by offset.
    painter.drawImage(rect.topLeft() + offset - QPointF(pad, pad), *it);
}

} // namespace Shadow

RoundedShadowEffect::RoundedShadowEffect(qreal cornerRadius, qreal shadowRadius, const QColor& colour,
                                         QObject* parent)
    : QGraphicsEffect(parent), m_cornerRadius(cornerRadius), m_shadowRadius(shadowRadius), m_colour(colour) {}

QRectF RoundedShadowEffect::boundingRectFor(const QRectF& rect) const {
    // Grows the area the effect may paint by the shadow padding on every side.
    const int pad = Shadow::margin(m_shadowRadius);
    return rect.adjusted(-pad, -pad, pad, pad);
}

void RoundedShadowEffect::draw(QPainter* painter) {
    QPoint offset;
    // offset receives the source's position in device coordinates; NoPad returns the widget's
    // picture with no added border.
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    const qreal ratio = source.devicePixelRatio();
    const QSizeF size = QSizeF(source.size()) / ratio;
    const QTransform saved = painter->worldTransform();
    // An identity transform, because offset and size are used as device coordinates for both the
    // shadow and the picture.
    painter->setWorldTransform(QTransform());
    Shadow::paintRoundedRect(*painter, QRectF(offset, size), m_cornerRadius, m_shadowRadius, m_colour);
    // Drawn as a rounded rectangle filled with the widget's picture: an anti-aliased edge,
    // which a clip path would not give.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QBrush picture(source);
    // Places the brush pattern at offset and scales it by 1/ratio, so it fills the rectangle sized
    // above.
    picture.setTransform(QTransform::fromTranslate(offset.x(), offset.y()).scale(1 / ratio, 1 / ratio));
    painter->setPen(Qt::NoPen);
    painter->setBrush(picture);
    painter->drawRoundedRect(QRectF(offset, size), m_cornerRadius, m_cornerRadius);
    painter->restore();
    // Restores the caller's transform.
    painter->setWorldTransform(saved);
}
