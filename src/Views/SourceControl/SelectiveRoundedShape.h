#pragma once

#include <QFlags>
#include <QPainterPath>
#include <QRectF>

// Corners of a rectangle, as bits.
enum class RectCorner : unsigned { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8 };
Q_DECLARE_FLAGS(RectCorners, RectCorner)
Q_DECLARE_OPERATORS_FOR_FLAGS(RectCorners)

// A rectangle rounded only at the listed corners: a file header's tint follows the
// block's rounded outline at the top and stays square where the hunks begin.
struct SelectiveRoundedShape {
    qreal radius = 0;
    RectCorners corners;

    QPainterPath path(const QRectF& rect) const;
};
