/*
 * Hosts an EditorContainerView that fills this widget and keeps it in step with one Document and
 * the theme manager. Theme changes and the document's published changes all go through
 * scheduleUpdate, which queues one updateEditor per event-loop turn. updateEditor only pushes what
 * differs from what the container already shows. The container, acting through this object as its
 * delegate, reports edits and caret moves with the document they belong to, and these are written
 * back into that document.
 */
#include "KelvoEditorView.h"

#include "Core/Editor/ThemeManager.h"
#include "EditorBuffer.h"

#include <QTimer>

KelvoEditorView::KelvoEditorView(QWidget* parent) : KelvoEditorView(ThemeManager::shared(), parent) {}

KelvoEditorView::KelvoEditorView(ThemeManager& themeManager, QWidget* parent)
    : QWidget(parent), m_themeManager(themeManager), m_container(new EditorContainerView(this)) {
    m_container->setDelegate(this);
    connect(&m_themeManager, &ThemeManager::currentThemeChanged, this, &KelvoEditorView::scheduleUpdate);
    // Brings the new container up to date at once, so it never shows an empty state until the
    // first change arrives.
    updateEditor();
}

void KelvoEditorView::setDocument(const DocumentPtr& document) {
    // Setting the same document again returns here and keeps its connections instead of making a
    // second set.
    if (document == m_document)
        return;
    // Drops the old document's connections first, so its later signals no longer schedule updates
    // of this view.
    for (const auto& connection : std::as_const(m_documentConnections))
        disconnect(connection);
    m_documentConnections.clear();
    m_document = document;
    if (m_document) {
        Document* d = m_document.get();
        // Every published change of the document brings the editor up to date.
        for (auto signal :
             {&Document::contentChanged, &Document::languageChanged, &Document::lessonInfoChanged,
              &Document::fileURLChanged, &Document::explicitLanguageChanged})
            m_documentConnections.append(connect(d, signal, this, &KelvoEditorView::scheduleUpdate));
    }
    updateEditor();
}

void KelvoEditorView::setShowLineNumbers(bool show) {
    m_showLineNumbers = show;
    m_container->setShowLineNumbers(show);
}

void KelvoEditorView::setShowMinimap(bool show) {
    m_showMinimap = show;
    m_container->setShowMinimap(show);
}

void KelvoEditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The container always covers the whole view.
    m_container->setGeometry(rect());
}

void KelvoEditorView::scheduleUpdate() {
    // Coalescing: five signals in one turn queue a single call, because the flag stays set until
    // updateEditor runs.
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    QMetaObject::invokeMethod(this, &KelvoEditorView::updateEditor, Qt::QueuedConnection);
}

void KelvoEditorView::updateEditor() {
    // Cleared first, so a change published while this update runs queues a fresh one rather than
    // being lost.
    m_updateQueued = false;
    // Edits and caret moves go to the document shown when they happen: the container
    // names it with every call, so switching here cannot misdirect them.
    if (m_container->shownDocument() != m_document)
        m_container->showDocument(m_document, m_document ? m_document->language() : Language::plainText);
    m_container->setShowLineNumbers(m_showLineNumbers);
    m_container->setShowMinimap(m_showMinimap);
    if (!m_document)
        return;
    if (m_container->currentLanguage() != m_document->language())
        m_container->setCurrentLanguage(m_document->language());
    m_container->setTheme(m_themeManager.currentTheme());
    // Text is replaced only when the document is not live-bound to this buffer and the buffer does
    // not already hold it, so the user's own edits are not written back over themselves.
    if (!m_document->isLiveContentOf(m_container->buffer()) &&
        !m_container->buffer()->holds(m_document->content()))
        m_container->setText(m_document->content());
    const auto lesson = GutterGeometry::lessonRange(m_document->lessonInfo());
    // The region is set only when it differs from what the container already has.
    if (lesson != m_container->lessonRegion())
        m_container->setLessonRegion(lesson);
}

void KelvoEditorView::textDidChange(const DocumentPtr& document, EditorBuffer& buffer, bool surelyChanged) {
    if (!document)
        return;
    // The document reads the buffer's text only when someone asks for it (saving, running,
    // a transform), not per keystroke.
    const QPointer<EditorBuffer> source(&buffer);
    document->setLiveContent(
        &buffer, [source] { return source ? source->text() : QString(); }, surelyChanged,
        [source] { return source ? source->mirror().snapshot() : TextSnapshot(); });
}

void KelvoEditorView::cursorPositionChanged(const DocumentPtr& document, int line, int column) {
    // Written after the current event, into the document the caret moved in.
    const std::weak_ptr<Document> target = document;
    QTimer::singleShot(0, this, [target, line, column] {
        if (const DocumentPtr d = target.lock())
            d->setCursorPosition(CursorPosition{line, column, 0});
    });
}
