/*
 * Keeps the message field's fixed height equal to its laid-out line count, clamped to 2–4 lines.
 * The height is recomputed on every content change, document layout size change and resize.
 */
#include "CommitMessageEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

CommitMessageEdit::CommitMessageEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setPlaceholderText(QStringLiteral("Commit message"));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, &CommitMessageEdit::fitHeight);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &CommitMessageEdit::fitHeight);
    fitHeight();
}

void CommitMessageEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    fitHeight(); // a narrower field wraps into more lines
}

void CommitMessageEdit::fitHeight() {
    // Plain-text layouts measure the document in lines; wrapped lines count once laid out.
    int lines = 0;
    // Counting stops once lines exceeds maxLines, because any higher count clamps to 4 anyway. A
    // block not yet laid out counts as one line.
    for (QTextBlock block = document()->begin(); block.isValid() && lines <= maxLines; block = block.next()) {
        const QTextLayout* layout = block.layout();
        lines += (layout && layout->lineCount() > 0) ? layout->lineCount() : 1;
    }
    m_shownLines = std::clamp(lines, minLines, maxLines);
    const QMargins margins = contentsMargins();
    // For example, 3 lines at 16 px spacing, a document margin of 4, a frame width of 1 and zero
    // contents margins give 48 + 8 + 2 + 0 + 1 = 59 px.
    const int height = m_shownLines * fontMetrics().lineSpacing() +
                       int(std::ceil(2 * document()->documentMargin())) + 2 * frameWidth() + margins.top() +
                       margins.bottom() + 1;
    // The height is set only when it changes, so unchanged edits trigger no relayout.
    if (height != this->height())
        setFixedHeight(height);
}
