#pragma once

#include "App/RunQuestion.h"

#include <QList>
#include <QPlainTextEdit>
#include <utility>

// The question before a link's snippet runs, as a modal dialog: the editor's words, the link's
// texts each on one quoted line, and the code in a view that wraps every line and scrolls to
// all of them, invisible characters shown as marks. Cancel is the default button; a prompt with
// a refusal offers no Run.
namespace RunQuestionDialog {

// True only when the user chose Run.
bool ask(const RunQuestion::Prompt& prompt, QWidget* parent = nullptr);

// The question's code view: the code as RunQuestion::shownPieces shows it, each mark on a
// tinted box painted behind it. The text goes into the document in one edit once the view is
// shown at its width, so it is laid out once however many marks it holds.
class CodeView : public QPlainTextEdit {
public:
    explicit CodeView(QWidget* parent = nullptr);
    // Shows `code`; true when the shown text holds marks.
    bool setCode(QStringView code);
    // Where the marks stand in the shown text: [start, end), in order, neighbours merged.
    const QList<std::pair<int, int>>& marks() const;
    // Lines are broken at words unless a word is longer than this; then anywhere.
    static constexpr qsizetype longWord = 1000;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fillDocument();

    QString m_pendingText;
    bool m_pending = false;
    QList<std::pair<int, int>> m_marks;
};

} // namespace RunQuestionDialog
