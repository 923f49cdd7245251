#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QWidget;
class QAbstractButton;
class QAction;
class QPainter;
class QRect;

// The design's symbol names ("doc.text", "chevron.right", "gear", ...) as the program's own
// one-colour vector drawings (resources/symbols). A symbol is drawn in one colour: the
// application's text colour unless a tint is given, so it follows light and dark palettes.
namespace Symbols {

inline constexpr const char* propertyName = "symbolName";

// Every symbol name that has a drawing, sorted.
QStringList names();
bool has(const QString& symbolName);

// Drawn in the application palette's text colour at paint time (dimmer when disabled).
QIcon icon(const QString& symbolName);
// Drawn in `colour`, whatever the palette.
QIcon icon(const QString& symbolName, const QColor& colour);
QPixmap pixmap(const QString& symbolName, int size, const QColor& colour, qreal devicePixelRatio = 1.0);

// Sets the icon and remembers the symbol name as the widget's "symbolName" property.
void apply(QAbstractButton* button, const QString& symbolName);
void apply(QAbstractButton* button, const QString& symbolName, const QColor& colour);
void apply(QAction* action, const QString& symbolName);
void tag(QWidget* widget, const QString& symbolName);

// Paints the symbol into `rect` in one colour, as symbols are tinted in the design.
void paintTinted(QPainter& painter, const QRect& rect, const QString& symbolName, const QColor& colour);

} // namespace Symbols
