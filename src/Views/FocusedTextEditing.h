#pragma once

#include "App/MenuCommands.h"

class QWidget;

// The Edit menu's standard commands, sent to the view that has the keyboard focus: a text
// widget (line edit, text edit, plain-text edit, such as the terminal), a list or tree (Copy
// copies the selected rows' text, Select All selects every row), a selectable label, or a view
// that offers copy() and selectAll() as invokable methods (the Output tab, the diff viewer).
// A command the view cannot do, or focus on nothing of the kind, does nothing.
namespace FocusedTextEditing {

// Returns false when no focused widget takes the command.
bool perform(EditAction action);
bool perform(EditAction action, QWidget* target);

} // namespace FocusedTextEditing
