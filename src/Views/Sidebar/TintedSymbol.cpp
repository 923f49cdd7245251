/*
 * Renders a symbol as a pixmap filled with one flat colour, and keeps each result in a
 * function-wide cache keyed by symbol name, colour with its alpha, pixel size and device pixel
 * ratio, so a repeated request returns the stored pixmap.
 */
#include "TintedSymbol.h"

#include "Style/Symbols.h"

#include <QHash>
#include <QPainter>

QPixmap tintedSymbol(const QString& symbolName, const QColor& color, int size, qreal devicePixelRatio) {
    static QHash<QString, QPixmap> cache;
    // The separators keep neighbouring fields apart, e.g. size 16 at ratio 2 and size 162 at ratio
    // 1 give different keys.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(symbolName, color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap source = Symbols::icon(symbolName).pixmap(QSize(size, size), devicePixelRatio);
    QPixmap tinted(source.size());
    // Matches the source's ratio so that drawing at (0, 0) and tinted.rect() cover the same
    // logical area.
    tinted.setDevicePixelRatio(source.devicePixelRatio());
    // A new QPixmap's contents are undefined, so it is cleared before the symbol is drawn on it.
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, source);
    // SourceIn keeps the alpha already drawn and swaps in the fill colour, so the symbol's shape
    // and antialiased edges survive while every pixel takes `color`.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    painter.end();
    cache.insert(key, tinted);
    return tinted;
}
