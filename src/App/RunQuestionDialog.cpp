#include "RunQuestionDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace RunQuestionDialog {

using RunQuestion::Prompt;

bool showCode(QPlainTextEdit* view, QStringView code) {
    // The shown text and its marks are made first and put into the document in one edit: a
    // document laid out again after each of thousands of inserts into one long line would hold
    // the window for minutes.
    QString text;
    QList<std::pair<qsizetype, qsizetype>> marks; // [start, end) in `text`, neighbours merged
    for (const RunQuestion::ShownPiece& piece : RunQuestion::shownPieces(code)) {
        if (piece.marker) {
            if (!marks.isEmpty() && marks.last().second == text.size())
                marks.last().second += piece.shown.size();
            else
                marks.append({text.size(), text.size() + piece.shown.size()});
        }
        text += piece.shown;
    }

    QTextCharFormat markerFormat;
    const QPalette palette = view->palette();
    QColor background = palette.color(QPalette::Highlight);
    background.setAlpha(60);
    markerFormat.setBackground(background);
    markerFormat.setForeground(palette.color(QPalette::Link));
    markerFormat.setFontItalic(true);

    QTextDocument* document = view->document();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text, QTextCharFormat());
    for (const auto& [start, end] : marks) {
        cursor.setPosition(int(start));
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
        cursor.setCharFormat(markerFormat);
    }
    cursor.endEditBlock();
    view->moveCursor(QTextCursor::Start);
    return !marks.isEmpty();
}

bool ask(const Prompt& prompt, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("snippetRunPrompt");
    dialog.setWindowTitle(QStringLiteral("KelvoStudio"));
    dialog.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&dialog);

    auto* message = new QLabel(prompt.message, &dialog);
    message->setTextFormat(Qt::PlainText);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);

    auto* details = new QLabel(prompt.details, &dialog);
    details->setObjectName("details");
    details->setTextFormat(Qt::PlainText);
    details->setWordWrap(true);
    layout->addWidget(details);

    // What the link says about itself: each text on one line of its own, after the editor's label.
    if (!prompt.linkFields.isEmpty()) {
        auto* fields = new QFormLayout;
        for (const RunQuestion::LinkField& field : prompt.linkFields) {
            auto* label = new QLabel(field.label, &dialog);
            label->setTextFormat(Qt::PlainText);
            auto* value = new QLabel(field.value, &dialog);
            value->setObjectName("linkField");
            value->setTextFormat(Qt::PlainText);
            value->setWordWrap(false);
            value->setTextInteractionFlags(Qt::NoTextInteraction);
            fields->addRow(label, value);
        }
        layout->addLayout(fields);
    }

    auto* code = new QPlainTextEdit(&dialog);
    code->setObjectName("codePreview");
    code->setReadOnly(true);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    code->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    code->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    code->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code->setFont(fixed);
    code->setTabStopDistance(4 * QFontMetricsF(fixed).horizontalAdvance(u' '));
    // Letters of right-to-left scripts never turn a line of code around.
    QTextOption option = code->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    code->document()->setDefaultTextOption(option);
    const bool hasMarkers = showCode(code, prompt.code);
    code->setMinimumSize(640, 260);
    layout->addWidget(code, 1);

    if (hasMarkers) {
        auto* legend =
            new QLabel(QStringLiteral("Marks in \u27E8angle brackets\u27E9, \u2192 and \u00B7 stand for "
                                      "characters that would not show: tabs, spaces, line breaks and "
                                      "invisible or control characters."),
                       &dialog);
        legend->setObjectName("markerLegend");
        legend->setTextFormat(Qt::PlainText);
        legend->setWordWrap(true);
        layout->addWidget(legend);
    }

    auto* buttons = new QDialogButtonBox(&dialog);
    // Code that may not run at all is shown without a Run button.
    if (prompt.refusal.isEmpty()) {
        QPushButton* run = buttons->addButton(QStringLiteral("Run"), QDialogButtonBox::AcceptRole);
        run->setAutoDefault(false);
        run->setDefault(false);
    }
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setDefault(true);
    cancel->setFocus();
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    return dialog.exec() == QDialog::Accepted && prompt.refusal.isEmpty();
}

} // namespace RunQuestionDialog
