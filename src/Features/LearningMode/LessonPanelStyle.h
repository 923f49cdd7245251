#pragma once

#include "Style/PaletteFollow.h"
#include "Style/SystemColors.h"

#include <QFont>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// Building blocks of the lesson panel: plain-text labels, tinted symbols, plain buttons.
// Each takes its colour as a tint of the appearance it is shown in, so a switch between
// light and dark colours it anew.
namespace LessonPanelStyle {

using Tint = PaletteFollow::Tint;

// The panel's colours: the system's primary, secondary and accent colours and its named
// colours, an accent or named colour taken just as far lighter or darker as it needs to be
// read on the panel's background (text) or made out on it (symbols).
Tint primary();
Tint secondary();
Tint accentText();
Tint accentSymbol();
Tint namedText(SystemColor color);
Tint namedSymbol(SystemColor color);

// A label that shows `text` as plain text, never as markup.
QLabel* label(const QString& text, const QFont& font, Tint tint, QWidget* parent);
// A section heading: 10 bold.
QLabel* heading(const QString& text, Tint tint, QWidget* parent);
// A label holding a symbol at `pixelSize`; the symbol name is kept as a property.
QLabel* symbol(const QString& symbolName, int pixelSize, Tint tint, QWidget* parent);
// A borderless button with text (and a symbol when given).
QToolButton* plainButton(const QString& text, const QString& symbolName, int pixelSize, Tint tint,
                         QWidget* parent);
void setButtonLabel(QToolButton* button, const QString& text);

} // namespace LessonPanelStyle
