#include "SymbolPainter.h"

#include "Style/Symbols.h"

#include <QPainter>
#include <QPixmap>

namespace SymbolPainter {

void draw(QPainter& painter, const QString& symbolName, const QRect& rect, int size, const QColor& color) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPixmap glyph = Symbols::icon(symbolName).pixmap(QSize(size, size), ratio);
    // Theme icons keep their own colours (tinting a full-colour icon leaves a blot); the
    // painted stand-in takes the colour asked for.
    const QString themeName = Symbols::themeIconName(symbolName);
    if (themeName.isEmpty() || !QIcon::hasThemeIcon(themeName)) {
        QPainter tint(&glyph);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), color);
    }
    QRect target(0, 0, size, size);
    target.moveCenter(rect.center());
    painter.drawPixmap(target, glyph);
}

} // namespace SymbolPainter
