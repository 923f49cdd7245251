/*
 * Keeps the panes of a split editor, the active pane and the layout, and each setter emits its
 * signal only when it gets a different value. split() and closePane() build a new pane list, then
 * call setEditors, setLayout and setActiveEditor in that order, so editorsChanged fires before the
 * active pane changes. Both of them locate panes by id.
 */
#include "SplitEditorManager.h"

EditorPane::EditorPane(DocumentPtr document, QObject* parent)
    : QObject(parent), m_document(std::move(document)) {}

void EditorPane::setDocument(DocumentPtr document) {
    if (document == m_document)
        return;
    m_document = std::move(document);
    emit documentChanged();
}

SplitEditorManager::SplitEditorManager(QObject* parent) : QObject(parent) {}

void SplitEditorManager::setEditors(const QList<EditorPanePtr>& editors) {
    if (editors == m_editors)
        return;
    m_editors = editors;
    emit editorsChanged();
}

void SplitEditorManager::setActiveEditor(const EditorPanePtr& pane) {
    if (pane == m_activeEditor)
        return;
    m_activeEditor = pane;
    emit activeEditorChanged();
}

void SplitEditorManager::setLayout(SplitLayout layout) {
    if (layout == m_layout)
        return;
    m_layout = layout;
    emit layoutChanged();
}

void SplitEditorManager::splitHorizontally(const EditorPanePtr& from) {
    split(from, SplitLayout::horizontal);
}

void SplitEditorManager::splitVertically(const EditorPanePtr& from) {
    split(from, SplitLayout::vertical);
}

void SplitEditorManager::split(const EditorPanePtr& from, SplitLayout layout) {
    // The pane to split falls back to the active pane, then to the first pane; with no panes at
    // all nothing happens. A pane with no document is copied as empty text with an empty URL.
    EditorPanePtr source = from ? from : (m_activeEditor ? m_activeEditor : m_editors.value(0));
    if (!source)
        return;
    const DocumentPtr original = source->document();
    auto copy = std::make_shared<Document>(original ? original->content() : QString(),
                                           original ? original->fileURL() : QUrl());
    // A fresh document with the defaults: in particular not modified, whatever the original is.
    auto pane = std::make_shared<EditorPane>(copy);

    // The new pane goes just after the source, which is found by id; if the source is not in the
    // list, the new pane is appended. For example, splitting B in [A, B, C] gives [A, B, B', C].
    QList<EditorPanePtr> editors = m_editors;
    qsizetype at = editors.size();
    for (qsizetype i = 0; i < editors.size(); ++i) {
        if (editors[i]->id() == source->id()) {
            at = i + 1;
            break;
        }
    }
    editors.insert(at, pane);
    setEditors(editors);
    setLayout(layout);
    setActiveEditor(pane);
}

void SplitEditorManager::closePane(const EditorPanePtr& pane) {
    // Closing needs at least two panes, so the last pane always stays, and a pane that is not in
    // the list is ignored.
    if (m_editors.size() < 2 || !pane)
        return;
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_editors.size(); ++i) {
        if (m_editors[i]->id() == pane->id()) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    QList<EditorPanePtr> editors = m_editors;
    const EditorPanePtr closed = editors.takeAt(index);
    setEditors(editors);
    // Only when the closed pane was active does the first remaining pane become active; otherwise
    // the active pane is kept.
    if (m_activeEditor && m_activeEditor->id() == closed->id())
        setActiveEditor(editors.first());
    // When one pane is left, the layout goes back to single.
    if (editors.size() == 1)
        setLayout(SplitLayout::single);
}
