#pragma once

#include "EditorContainerView.h"
#include "Models/Document.h"

#include <QWidget>

class ThemeManager;

// The editor view the editor area places for the current document: it keeps an
// EditorContainerView in step with the document and the theme manager, and writes
// edits and caret moves back into the document they happened in.
class KelvoEditorView : public QWidget, private EditorContainerDelegate {
    Q_OBJECT
public:
    explicit KelvoEditorView(ThemeManager& themeManager, QWidget* parent = nullptr);
    explicit KelvoEditorView(QWidget* parent = nullptr); // with ThemeManager::shared()

    DocumentPtr document() const { return m_document; }
    // Shows another document in the same editor (brought up to date at once).
    void setDocument(const DocumentPtr& document);

    bool showLineNumbers() const { return m_showLineNumbers; }
    void setShowLineNumbers(bool show);
    bool showMinimap() const { return m_showMinimap; }
    void setShowMinimap(bool show);

    EditorContainerView* container() const { return m_container; }

    // Brings the container up to date with the document and the theme. Published
    // changes call it once per event-loop turn, however many arrive in a row.
    void updateEditor();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleUpdate();
    void textDidChange(const DocumentPtr& document, EditorBuffer& buffer, bool surelyChanged) override;
    void cursorPositionChanged(const DocumentPtr& document, int line, int column) override;

    ThemeManager& m_themeManager;
    EditorContainerView* m_container;
    DocumentPtr m_document;
    QList<QMetaObject::Connection> m_documentConnections;
    bool m_showLineNumbers = true;
    bool m_showMinimap = true;
    bool m_updateQueued = false;
};
