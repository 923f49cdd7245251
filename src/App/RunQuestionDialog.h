#pragma once

#include "App/RunQuestion.h"

class QPlainTextEdit;
class QWidget;

// The question before a link's snippet runs, as a modal dialog: the editor's words, the link's
// texts each on one quoted line, and the code in a view that wraps every line and scrolls to
// all of them, invisible characters shown as marks. Cancel is the default button; a prompt with
// a refusal offers no Run.
namespace RunQuestionDialog {

// True only when the user chose Run.
bool ask(const RunQuestion::Prompt& prompt, QWidget* parent = nullptr);

// Puts `code` as the question shows it (RunQuestion::shownPieces, marks set apart by their
// colour) into `view`'s document in one edit, so the document is laid out once however many
// marks it holds. True when it holds marks.
bool showCode(QPlainTextEdit* view, QStringView code);

} // namespace RunQuestionDialog
