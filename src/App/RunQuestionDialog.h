#pragma once

#include "App/RunQuestion.h"

class QWidget;

// The question before a link's snippet runs, as a modal dialog: the editor's words, the link's
// texts each on one quoted line, and the code in a view that wraps every line and scrolls to
// all of them, invisible characters shown as marks. Cancel is the default button; a prompt with
// a refusal offers no Run.
namespace RunQuestionDialog {

// True only when the user chose Run.
bool ask(const RunQuestion::Prompt& prompt, QWidget* parent = nullptr);

} // namespace RunQuestionDialog
