#include "OutputView.h"

#include "Services/GrowingText.h"
#include "Services/NotificationHub.h"
#include "Style/Fonts.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

OutputView::OutputView(const QString& bottomAnchor, QWidget* parent)
    : QWidget(parent), m_bottomAnchor(bottomAnchor) {
    setObjectName(QStringLiteral("outputView"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(bottomAnchor);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setUndoRedoEnabled(false);
    m_text->setPlaceholderText(emptyText());
    m_text->setFont(Fonts::monospaced(12));
    m_text->document()->setDocumentMargin(10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);

    NotificationHub::shared().observe(NotificationName::codeOutput, this, [this](const Notification& n) {
        // Only text is output; anything else is ignored without scrolling.
        if (n.object.typeId() == QMetaType::QString)
            append(n.object.toString());
    });
    NotificationHub::shared().observe(NotificationName::clearOutput, this,
                                      [this](const Notification&) { clear(); });
}

void OutputView::append(const QString& piece) {
    // The text exactly as received (the text view turns line breaks into paragraphs).
    appendBounded(m_output, piece, m_limit);
    // What waits for the screen is bounded too: only its newest part can be shown.
    appendBounded(m_pendingText, piece, m_limit);
    scheduleScrollToEnd();
}

void OutputView::setLimit(qsizetype characters) {
    m_limit = std::max<qsizetype>(2 * droppedOutputLine.size(), characters);
}

qsizetype OutputView::shownCharacters() const {
    return m_text->document()->characterCount() - 1; // without the final paragraph separator
}

void OutputView::flushPendingText() {
    if (m_pendingText.isEmpty())
        return;
    QTextDocument* document = m_text->document();
    const qsizetype shown = shownCharacters();
    if (shown + m_pendingText.size() > m_limit) {
        // Drop the start of what is shown, as appendBounded does with the text.
        const qsizetype keep = std::max<qsizetype>(0, m_limit / 2 - droppedOutputLine.size());
        if (m_pendingText.size() >= keep || m_pendingText.startsWith(droppedOutputLine)) {
            m_text->setPlainText(m_pendingText.startsWith(droppedOutputLine)
                                     ? m_pendingText
                                     : droppedOutputLine + m_pendingText);
            m_pendingText.clear();
            return;
        }
        qsizetype cut = shown - (keep - m_pendingText.size());
        QTextCursor head(document);
        head.setPosition(int(cut));
        // Whole lines: the kept text starts at a line's beginning when one is near.
        if (!head.atBlockStart() &&
            head.block().length() - (cut - head.block().position()) < std::min<qsizetype>(4096, keep / 4))
            head.movePosition(QTextCursor::NextBlock);
        head.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        head.removeSelectedText();
        head.insertText(droppedOutputLine);
    }
    // Insert at the end through a cursor: the cost follows the new text, not the whole output.
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_pendingText);
    m_pendingText.clear();
}

void OutputView::clear() {
    m_output = QString();
    m_pendingText.clear();
    m_text->clear();
}

void OutputView::setColors(const QColor& background, const QColor& text) {
    QPalette p = m_text->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, text);
    m_text->setPalette(p);
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, background);
    setPalette(own);
}

void OutputView::scheduleScrollToEnd() {
    // The pieces that arrive in one turn of the event loop go on screen together, and the
    // view then scrolls once to the end.
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    QTimer::singleShot(0, this, [this] {
        m_scrollPending = false;
        // The end is followed only while the view shows it: a user who scrolled up to read
        // stays where they are.
        QScrollBar* bar = m_text->verticalScrollBar();
        const bool atEnd = bar->value() >= bar->maximum();
        flushPendingText();
        if (atEnd)
            bar->setValue(bar->maximum());
    });
}
