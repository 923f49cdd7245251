#pragma once

#include <QIcon>
#include <QString>

class QWidget;
class QAbstractButton;
class QAction;
class QColor;
class QPainter;
class QRect;

// The design's symbol names ("doc.text", "chevron.right", "gear", ...) as icons of
// the installed freedesktop theme, with a small painted fallback.
namespace Symbols {

inline constexpr const char* propertyName = "symbolName";

// The freedesktop icon name used for a symbol name (empty when none is mapped).
QString themeIconName(const QString& symbolName);

QIcon icon(const QString& symbolName);

// Sets the icon and remembers the symbol name as the widget's "symbolName" property.
void apply(QAbstractButton* button, const QString& symbolName);
void apply(QAction* action, const QString& symbolName);
void tag(QWidget* widget, const QString& symbolName);

// Paints the symbol into `rect` in one colour, as symbols are tinted in the design.
void paintTinted(QPainter& painter, const QRect& rect, const QString& symbolName, const QColor& colour);

} // namespace Symbols
