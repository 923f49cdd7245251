#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace SymbolPainter {
// Draws a symbol in one colour (theme icons come in their own), centred in `rect`.
void draw(QPainter& painter, const QString& symbolName, const QRect& rect, int size, const QColor& color);
} // namespace SymbolPainter
