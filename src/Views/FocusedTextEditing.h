#pragma once

#include "App/MenuCommands.h"

class QWidget;

// The Edit menu's standard commands, sent to the text widget that has the keyboard focus
// (a line edit, a text edit or a plain-text edit). Anything else ignores them.
namespace FocusedTextEditing {

// Returns false when no focused widget takes the command.
bool perform(EditAction action);
bool perform(EditAction action, QWidget* target);

} // namespace FocusedTextEditing
