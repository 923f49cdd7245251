#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

// Building blocks of the lesson panel: plain-text labels, tinted symbols, plain buttons.
namespace LessonPanelStyle {

// A label that shows `text` as plain text, never as markup.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
// A section heading: 10 bold, in `color`.
QLabel* heading(const QString& text, const QColor& color, QWidget* parent);
// A label holding a symbol drawn in `color` at `pixelSize`; the symbol name is kept as a property.
QLabel* symbol(const QString& symbolName, int pixelSize, const QColor& color, QWidget* parent);
// A borderless button with text (and a symbol when given) in `color`.
QToolButton* plainButton(const QString& text, const QString& symbolName, int pixelSize, const QColor& color,
                         QWidget* parent);
void setButtonLabel(QToolButton* button, const QString& text);
QFrame* divider(QWidget* parent);

} // namespace LessonPanelStyle
