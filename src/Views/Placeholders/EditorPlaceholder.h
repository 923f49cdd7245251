#pragma once

#include "Models/Document.h"

#include <QWidget>

class QPlainTextEdit;

// Stands in for the editor view until it is built: a plain text box with the editor's
// interface (one view that takes on whichever document is current). Edits go into the
// document; a change of the document's content made elsewhere replaces the text.
class EditorPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit EditorPlaceholder(DocumentPtr document, QWidget* parent = nullptr);

    DocumentPtr document() const { return m_document; }
    void setDocument(DocumentPtr document);
    void setShowLineNumbers(bool) {}
    void setShowMinimap(bool show) { m_showMinimap = show; }
    bool showMinimap() const { return m_showMinimap; }

    QPlainTextEdit* textView() const { return m_text; }

private:
    void syncFromDocument();

    DocumentPtr m_document;
    QPlainTextEdit* m_text = nullptr;
    QMetaObject::Connection m_contentConnection;
    bool m_showMinimap = true;
    bool m_applying = false;
};
