#include "RunQuestionDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace RunQuestionDialog {

using RunQuestion::Prompt;

CodeView::CodeView(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

bool CodeView::setCode(QStringView code) {
    // The shown text and its marks are made first and put into the document in one edit: a
    // document laid out again after each of thousands of inserts into one long line would hold
    // the window for minutes.
    QString text;
    m_marks.clear();
    for (const RunQuestion::ShownPiece& piece : RunQuestion::shownPieces(code)) {
        const int start = int(text.size());
        text += piece.shown;
        if (!piece.marker)
            continue;
        if (!m_marks.isEmpty() && m_marks.last().second == start)
            m_marks.last().second = int(text.size());
        else
            m_marks.append({start, int(text.size())});
    }
    // Breaking a line at words looks, for each shown line, for the end of the word it stands in:
    // a word of a hundred thousand characters would take seconds. Such text breaks anywhere.
    qsizetype longestWord = 0;
    qsizetype word = 0;
    for (const QChar c : std::as_const(text)) {
        word = c == u' ' || c == u'\t' || c == u'\n' ? 0 : word + 1;
        longestWord = std::max(longestWord, word);
    }
    setWordWrapMode(longestWord > longWord ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_pendingText = std::move(text);
    m_pending = true;
    // Laid out where it is seen, at the width it is seen with: not before the view is shown.
    if (isVisible())
        fillDocument();
    return !m_marks.isEmpty();
}

const QList<std::pair<int, int>>& CodeView::marks() const {
    return m_marks;
}

void CodeView::fillDocument() {
    m_pending = false;
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(m_pendingText, QTextCharFormat());
    cursor.endEditBlock();
    m_pendingText = QString();
    moveCursor(QTextCursor::Start);
}

void CodeView::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    if (m_pending)
        fillDocument();
}

void CodeView::paintEvent(QPaintEvent* event) {
    // Each mark gets a tinted box behind it, painted for the lines in sight only: as formats of
    // the document, a long line of marks would be split into as many pieces to lay out.
    if (!m_marks.isEmpty() && !m_pending) {
        QPainter painter(viewport());
        QColor tint = palette().color(QPalette::Highlight);
        tint.setAlpha(90);
        const QRect area = event->rect();
        const QPointF offset = contentOffset();
        const auto firstMarkFrom = [this](int at) {
            return std::lower_bound(
                m_marks.cbegin(), m_marks.cend(), at,
                [](const std::pair<int, int>& mark, int position) { return mark.second <= position; });
        };
        for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
            const QRectF blockArea = blockBoundingGeometry(block).translated(offset);
            if (blockArea.top() > area.bottom())
                break;
            const int blockStart = block.position();
            const auto first = firstMarkFrom(blockStart);
            if (first == m_marks.cend() || first->first >= blockStart + block.length() || !block.layout())
                continue;
            const QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const QRectF lineArea = line.rect().translated(blockArea.topLeft());
                if (lineArea.bottom() < area.top())
                    continue;
                if (lineArea.top() > area.bottom())
                    break;
                const int lineStart = blockStart + line.textStart();
                const int lineEnd = lineStart + line.textLength();
                for (auto mark = firstMarkFrom(lineStart); mark != m_marks.cend() && mark->first < lineEnd;
                     ++mark) {
                    const qreal left = line.cursorToX(std::max(mark->first, lineStart) - blockStart);
                    const qreal right = line.cursorToX(std::min(mark->second, lineEnd) - blockStart);
                    painter.fillRect(
                        QRectF(blockArea.left() + left, lineArea.top(), right - left, lineArea.height()),
                        tint);
                }
            }
        }
    }
    QPlainTextEdit::paintEvent(event);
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

    auto* code = new CodeView(&dialog);
    code->setObjectName("codePreview");
    code->setReadOnly(true);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    code->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    code->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code->setFont(fixed);
    code->setTabStopDistance(4 * QFontMetricsF(fixed).horizontalAdvance(u' '));
    // Letters of right-to-left scripts never turn a line of code around.
    QTextOption option = code->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    code->document()->setDefaultTextOption(option);
    const bool hasMarkers = code->setCode(prompt.code);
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
