#include "EditorArea.h"

#include "App/AppState.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Views/EditorArea/WelcomeView.h"
#include "Views/WidgetLifetime.h"

#include <QVBoxLayout>

EditorArea::EditorArea(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("editorArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&m_state, &AppState::currentDocumentChanged, this, [this] { sync(); });
    connect(&m_state, &AppState::documentsChanged, this, [this] { sync(); });
    connect(&m_state, &AppState::currentDocumentIndexChanged, this, [this] { sync(); });
    connect(&m_state, &AppState::showMinimapChanged, this, [this] { sync(); });
    sync();
}

void EditorArea::sync() {
    const DocumentPtr document = m_state.currentDocument();
    if (!document) {
        QWidget* editor = m_editor;
        m_editor = nullptr;
        retireWidget(editor);
        if (!m_welcome) {
            m_welcome = new WelcomeView(m_state, this);
            layout()->addWidget(m_welcome);
            m_welcome->show();
        }
        return;
    }
    QWidget* welcome = m_welcome;
    m_welcome = nullptr;
    retireWidget(welcome);
    if (!m_editor) {
        m_editor = new KelvoEditorView(this);
        layout()->addWidget(m_editor);
        m_editor->show();
        // The editor takes its place now rather than on the next pass of the event loop: a
        // text view given another width lays out every line of its document again.
        layout()->activate();
    }
    const bool another = m_editor->document() != document;
    m_editor->setShowLineNumbers(true);
    m_editor->setShowMinimap(m_state.showMinimap());
    m_editor->setDocument(document);
    // A document that becomes current (new, opened, or picked) takes the keyboard: what the
    // user types next belongs in it, not in the button or row that brought it up.
    if (another)
        m_editor->container()->textView()->setFocus(Qt::OtherFocusReason);
}
