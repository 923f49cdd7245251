#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

// Soft shadows as the design draws them: a shape's silhouette blurred by a radius (a Gaussian
// whose standard deviation is half the radius), in one colour, at an offset.
namespace Shadow {

// The shadow of a rounded rectangle of `size`, as an image `margin()` larger on every side.
QImage roundedRect(QSizeF size, qreal cornerRadius, qreal radius, const QColor& colour,
                   qreal devicePixelRatio);
// How far a shadow of `radius` reaches beyond its shape.
int margin(qreal radius);
// Paints the shadow of the rounded rectangle `rect` (moved by `offset`) under what follows.
void paintRoundedRect(QPainter& painter, const QRectF& rect, qreal cornerRadius, qreal radius,
                      const QColor& colour, QPointF offset = {});

} // namespace Shadow

// Clips a widget and its children to a rounded rectangle (anti-aliased) and casts a shadow of it.
class RoundedShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    RoundedShadowEffect(qreal cornerRadius, qreal shadowRadius, const QColor& colour,
                        QObject* parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    qreal shadowRadius() const { return m_shadowRadius; }
    QColor shadowColour() const { return m_colour; }
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_cornerRadius;
    qreal m_shadowRadius;
    QColor m_colour;
};
