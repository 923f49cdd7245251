#include "OutputView.h"
#include "Services/GrowingText.h"

#include "Services/NotificationHub.h"
#include "Style/Fonts.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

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
    appendGrowing(m_output, piece);
    m_pendingText += piece;
    scheduleScrollToEnd();
}

void OutputView::flushPendingText() {
    if (m_pendingText.isEmpty())
        return;
    // Insert at the end through a cursor: the cost follows the new text, not the whole output.
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_pendingText);
    m_pendingText.clear();
}

void OutputView::clear() {
    m_output.clear();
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
        flushPendingText();
        QScrollBar* bar = m_text->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}
