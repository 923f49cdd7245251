#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// A symbol drawn in one colour, as the sidebar shows its file and status symbols.
// Cached: rows ask for the same few symbols again and again.
QPixmap tintedSymbol(const QString& symbolName, const QColor& color, int size, qreal devicePixelRatio);
