/*
 * Centres a square `size` pixels wide on rect's centre and paints the tinted symbol there; rect's
 * own size never scales it.
 */
#include "SymbolPainter.h"

#include "Style/Symbols.h"

#include <QPainter>

namespace SymbolPainter {

void draw(QPainter& painter, const QString& symbolName, const QRect& rect, int size, const QColor& color) {
    QRect target(0, 0, size, size);
    target.moveCenter(rect.center());
    Symbols::paintTinted(painter, target, symbolName, color);
}

} // namespace SymbolPainter
