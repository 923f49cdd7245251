#pragma once

#include "Core/Editor/EditorBuffer.h"
#include "Models/Document.h"

#include <QObject>
#include <QPointer>

// The line count of one document, kept without scanning the text at every keystroke. While
// the editor holds the document's text, its text document knows the number of lines already
// (one block per line break; a CR LF pair is one block separator), so a count after an edit
// costs nothing. A text changed elsewhere (format, transform) is scanned once. Lives as long
// as its document.
class DocumentLineCount : public QObject {
    Q_OBJECT
public:
    static DocumentLineCount* of(const DocumentPtr& document);

    // Call after the current event: an edit is reported in two signals that arrive in turn.
    qsizetype lines();

    // Characters read by every line count so far (checks that typing scans nothing).
    static qsizetype charactersScanned();

private:
    explicit DocumentLineCount(Document* document);
    void watch(EditorBuffer* buffer);
    void edited(int position, int charsAdded);
    void watchMirror();

    Document* m_document;
    QPointer<EditorBuffer> m_buffer; // the editor may let a buffer go and make another
    QMetaObject::Connection m_editConnection;
    QMetaObject::Connection m_swapConnection;
    qsizetype m_lines = 1;
    bool m_valid = false;
    // The editor's blocks are the text's lines (see mayMiscount); until that is known the
    // text is scanned.
    bool m_blocksAreLines = false;
};
