#include "EditorBuffer.h"

#include "EditorDocumentLayout.h"
#include "EditorTextView.h"
#include "Services/BackgroundWork.h"
#include "Services/MemoryPolicy.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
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
    watchCurrentDocument();
}

EditorBuffer::~EditorBuffer() {
    // The document reads its text from here until then: it keeps the last of it.
    if (const DocumentPtr document = m_document.lock(); document && document->isLiveContentOf(this))
        document->content();
    // A long text leaves the heap full of freed lines and layouts: give those pages back once
    // the closing is done.
    if (m_textDocument->characterCount() > 1024 * 1024)
        MemoryPolicy::releaseFreedMemorySoon();
}

bool EditorBuffer::holds(const QString& content) const {
    if (m_replacingAside && m_asideContent.constData() == content.constData() &&
        m_asideContent.size() == content.size())
        return true; // on its way
    const QString& mine = text();
    if (mine.constData() == content.constData() && mine.size() == content.size())
        return true;
    return mine == content;
}

void EditorBuffer::takeText(const QString& content, std::optional<LineBreakBridge::BreakCount> breaks) {
    if (!m_loaded) {
        m_loaded = true;
        m_mirror->load(content, content.size() > partedLoadLength ? firstPartLength : -1, breaks);
        if (m_mirror->isLoading())
            QTimer::singleShot(0, this, &EditorBuffer::loadPart);
        return;
    }
    // A replacement on its way is overtaken by this one.
    ++m_replaceTicket;
    m_replacingAside = false;
    m_asideContent = QString();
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
    // The kept documents too: any of them may be shown again.
    std::vector<Kept> all = m_before;
    all.insert(all.end(), m_after.begin(), m_after.end());
    all.push_back(current());
    for (const Kept& kept : all) {
        kept.mirror->setPaused(true);
        kept.document->setDocumentLayout(new EditorDocumentLayout(kept.document));
        kept.mirror->setPaused(false);
    }
    colouredTheme.reset();
    colouredSpans.clear();
    spansCurrent = false;
}

void EditorBuffer::noteEdit(int position, int charsRemoved, int charsAdded) {
    spansCurrent = false;
    foldRegions.reset();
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

EditorBuffer::Kept EditorBuffer::current() const {
    return {m_textDocument, m_mirror, cursorPosition, anchorPosition, firstVisibleRow};
}

void EditorBuffer::install(const Kept& kept) {
    m_textDocument = kept.document;
    m_mirror = kept.mirror;
    cursorPosition = kept.cursorPosition;
    anchorPosition = kept.anchorPosition;
    firstVisibleRow = kept.firstVisibleRow;
    // The colours and regions known are those of the other text.
    colouredTheme.reset();
    colouredSpans.clear();
    colouredLength = 0;
    spansCurrent = false;
    clearEdits();
    foldRegions.reset();
    watchCurrentDocument();
    emit textDocumentSwapped();
}

void EditorBuffer::watchCurrentDocument() {
    disconnect(m_newStepWatch);
    // A new step in the text's own history (an edit, not an undo or redo) leaves no
    // replacement to redo, as it leaves no step of its own to redo.
    m_newStepWatch =
        connect(m_textDocument, &QTextDocument::undoCommandAdded, this, &EditorBuffer::dropRedoable);
}

void EditorBuffer::dropRedoable() {
    for (const Kept& kept : m_after) {
        kept.mirror->deleteLater();
        kept.document->deleteLater();
    }
    m_after.clear();
}

void EditorBuffer::replaceTextAside(const QString& content, const QFont& font, int width) {
    // The same text asked for again while on its way (the editor brought up to date).
    if (m_replacingAside && m_asideContent.constData() == content.constData() &&
        m_asideContent.size() == content.size())
        return;
    m_asideContent = content;
    finishLoading();
    const quint64 ticket = ++m_replaceTicket;
    m_replacingAside = true;
    const bool pieces = m_mirror->splitsLongLines();
    const QPointer<EditorBuffer> self(this);
    QThread* home = thread();
    // Made here while empty (its layout set up for the view that will show it, which costs
    // nothing yet), filled on a worker, which takes it up and hands it back.
    auto* document = new QTextDocument;
    document->setDocumentLayout(new EditorDocumentLayout(document));
    document->setDefaultFont(font);
    EditorTextView::prepareLayout(document, width);
    document->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([self, document, content, pieces, ticket, home] {
        document->moveToThread(QThread::currentThread());
        // Nothing lays the new text out here: the layout only marks its lines as not laid out.
        auto* mirror = new TextMirror(document);
        mirror->setSplitsLongLines(pieces);
        mirror->load(content);
        document->moveToThread(home);
        mirror->moveToThread(home);
        BackgroundWork::toMainThread([self, document, mirror, ticket] {
            if (!self || ticket != self->m_replaceTicket) {
                delete mirror;
                delete document;
                return;
            }
            self->takeReplacement(document, mirror);
        });
    });
}

void EditorBuffer::takeReplacement(QTextDocument* document, TextMirror* mirror) {
    m_replacingAside = false;
    m_asideContent = QString();
    document->setParent(this);
    mirror->setParent(this);
    // As after any edit, the steps undone before it cannot be redone.
    m_textDocument->clearUndoRedoStacks(QTextDocument::RedoStack);
    dropRedoable();
    emit textDocumentSwapping();
    m_before.push_back(current());
    install({document, mirror, cursorPosition, anchorPosition, firstVisibleRow});
}

bool EditorBuffer::canUndoReplacement() const {
    return !m_replacingAside && !m_before.empty() && !m_textDocument->isUndoAvailable();
}

bool EditorBuffer::canRedoReplacement() const {
    return !m_replacingAside && !m_after.empty() && !m_textDocument->isRedoAvailable();
}

bool EditorBuffer::undoReplacement() {
    if (!canUndoReplacement())
        return false;
    const Kept previous = m_before.back();
    m_before.pop_back();
    emit textDocumentSwapping();
    m_after.push_back(current());
    install(previous);
    return true;
}

bool EditorBuffer::redoReplacement() {
    if (!canRedoReplacement())
        return false;
    const Kept next = m_after.back();
    m_after.pop_back();
    emit textDocumentSwapping();
    m_before.push_back(current());
    install(next);
    return true;
}
