#include "SelectiveRoundedShape.h"

// Traces the outline clockwise from the end of the top-left corner, along each edge and round each
// corner. A corner that is not listed gets radius 0: its arc is skipped, and the lines meet at the
// rectangle's corner. Each arc sweeps -90 degrees, so it turns clockwise on screen.
QPainterPath SelectiveRoundedShape::path(const QRectF& r) const {
    auto radiusAt = [this](RectCorner c) { return corners.testFlag(c) ? radius : 0.0; };
    const qreal tl = radiusAt(RectCorner::topLeft);
    const qreal tr = radiusAt(RectCorner::topRight);
    const qreal br = radiusAt(RectCorner::bottomRight);
    const qreal bl = radiusAt(RectCorner::bottomLeft);
    // Qt measures angles counter-clockwise on screen; every arc runs clockwise here.
    QPainterPath p;
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}
