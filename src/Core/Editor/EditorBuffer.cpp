#include "EditorBuffer.h"

#include "EditorDocumentLayout.h"
#include "Services/MemoryPolicy.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

EditorBuffer* EditorBuffer::of(const DocumentPtr& document) {
    if (!document)
        return nullptr;
    if (auto* existing = document->findChild<EditorBuffer*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new EditorBuffer(document);
}

EditorBuffer::EditorBuffer(const DocumentPtr& document)
    : QObject(document.get()), m_document(document), m_textDocument(new QTextDocument(this)) {
    m_textDocument->setDocumentLayout(new EditorDocumentLayout(m_textDocument));
    m_textDocument->setUndoRedoEnabled(true);
    m_mirror = new TextMirror(m_textDocument, this);
    m_mirror->setSplitsLongLines(true);
}

EditorBuffer::~EditorBuffer() {
    // A long text leaves the heap full of freed lines and layouts: give those pages back once
    // the closing is done.
    if (m_textDocument->characterCount() > 1024 * 1024)
        MemoryPolicy::releaseFreedMemorySoon();
}

bool EditorBuffer::holds(const QString& content) const {
    const QString& mine = text();
    if (mine.constData() == content.constData() && mine.size() == content.size())
        return true;
    return mine == content;
}

void EditorBuffer::takeText(const QString& content) {
    if (!m_loaded) {
        m_loaded = true;
        m_mirror->load(content, content.size() > partedLoadLength ? firstPartLength : -1);
        if (m_mirror->isLoading())
            QTimer::singleShot(0, this, &EditorBuffer::loadPart);
        return;
    }
    if (!holds(content)) {
        finishLoading();
        m_mirror->replaceAll(content);
    }
}

void EditorBuffer::loadPart() {
    if (!m_mirror->isLoading())
        return;
    if (!m_mirror->loadMore(partLength)) {
        QTimer::singleShot(0, this, &EditorBuffer::loadPart);
        emit partLoaded();
        return;
    }
    m_loadingDocumentText = QString();
    emit loaded();
}

void EditorBuffer::finishLoading() {
    if (!m_mirror->isLoading())
        return;
    m_mirror->finishLoading();
    m_loadingDocumentText = QString();
    emit loaded();
}

const QString& EditorBuffer::loadingDocumentText() {
    if (m_loadingDocumentText.isNull())
        m_loadingDocumentText = LineBreakBridge::separatedText(text(), m_mirror->splitsLongLines());
    return m_loadingDocumentText;
}

void EditorBuffer::renewLayout() {
    m_mirror->setPaused(true);
    m_textDocument->setDocumentLayout(new EditorDocumentLayout(m_textDocument));
    m_mirror->setPaused(false);
    colouredTheme.reset();
    colouredSpans.clear();
    spansCurrent = false;
}

void EditorBuffer::noteEdit(int position, int charsRemoved, int charsAdded) {
    spansCurrent = false;
    const int delta = charsAdded - charsRemoved;
    const int end = position + charsAdded;
    if (editedFrom < 0) {
        editedFrom = position;
        editedTo = end;
        return;
    }
    auto moved = [&](int at) { return at <= position ? at : std::max(position, at + delta); };
    editedFrom = std::min(moved(editedFrom), position);
    editedTo = std::max(moved(editedTo), end);
}
