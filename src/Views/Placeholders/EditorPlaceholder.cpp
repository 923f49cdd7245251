/*
 * Keeps a plain text box and the current document in step both ways. Typing writes the whole text
 * into the document, and the document's contentChanged signal copies its content back into the
 * box. m_applying marks that copy-back, and setDocument swaps the single content connection
 * between documents.
 */
#include "EditorPlaceholder.h"

#include "Views/Style/Fonts.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

EditorPlaceholder::EditorPlaceholder(DocumentPtr document, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("editorPlaceholder"));
    m_text = new QPlainTextEdit(this);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(Fonts::monospaced(14));
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    // setPlainText also emits textChanged. m_applying stops that echo from writing the document's
    // own text back into it. With no document, edits stay in the box only.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_applying && m_document)
            m_document->setContent(m_text->toPlainText());
    });
    setDocument(std::move(document));
}

void EditorPlaceholder::setDocument(DocumentPtr document) {
    // Setting the same document again returns early, which avoids a duplicate content connection
    // and a needless resync.
    if (document == m_document)
        return;
    // The old connection is dropped first so the previous document's changes stop reaching this
    // view.
    disconnect(m_contentConnection);
    m_document = std::move(document);
    if (m_document)
        m_contentConnection =
            connect(m_document.get(), &Document::contentChanged, this, [this] { syncFromDocument(); });
    syncFromDocument();
}

void EditorPlaceholder::syncFromDocument() {
    // A null document shows as an empty box.
    const QString text = m_document ? m_document->content() : QString();
    // When the text already matches, as after the user's own typing, nothing is replaced. This
    // keeps setPlainText from resetting the caret and the undo history.
    if (m_text->toPlainText() == text)
        return;
    m_applying = true;
    m_text->setPlainText(text);
    m_applying = false;
}
