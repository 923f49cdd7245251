#pragma once

#include "Models/Document.h"

#include <QList>
#include <QObject>
#include <QUuid>
#include <memory>

enum class SplitLayout { single, horizontal, vertical, grid };

// One pane of a split editor and the document it shows.
class EditorPane : public QObject {
    Q_OBJECT
public:
    explicit EditorPane(DocumentPtr document, QObject* parent = nullptr);

    QUuid id() const { return m_id; }
    DocumentPtr document() const { return m_document; }
    void setDocument(DocumentPtr document);

signals:
    void documentChanged();

private:
    const QUuid m_id = QUuid::createUuid();
    DocumentPtr m_document;
};

using EditorPanePtr = std::shared_ptr<EditorPane>;

// The panes of a split editor, the active one and how they are laid out. Starts with
// no panes.
class SplitEditorManager : public QObject {
    Q_OBJECT
public:
    explicit SplitEditorManager(QObject* parent = nullptr);

    const QList<EditorPanePtr>& editors() const { return m_editors; }
    EditorPanePtr activeEditor() const { return m_activeEditor; }
    SplitLayout layout() const { return m_layout; }

    void setEditors(const QList<EditorPanePtr>& editors);
    void setActiveEditor(const EditorPanePtr& pane);

    // Splits `from` (else the active pane, else the first) into a new pane after it
    // holding a copy of its document, and makes the new pane active.
    void splitHorizontally(const EditorPanePtr& from = {});
    void splitVertically(const EditorPanePtr& from = {});
    // Closes a pane; the last one stays.
    void closePane(const EditorPanePtr& pane);

signals:
    void editorsChanged();
    void activeEditorChanged();
    void layoutChanged();

private:
    void split(const EditorPanePtr& from, SplitLayout layout);
    void setLayout(SplitLayout layout);

    QList<EditorPanePtr> m_editors;
    EditorPanePtr m_activeEditor;
    SplitLayout m_layout = SplitLayout::single;
};
