#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace SymbolPainter {
// Draws a symbol `size` pixels square, centred in `rect`, in `color`.
void draw(QPainter& painter, const QString& symbolName, const QRect& rect, int size, const QColor& color);
} // namespace SymbolPainter
