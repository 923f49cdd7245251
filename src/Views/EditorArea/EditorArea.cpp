#include "EditorArea.h"

#include "App/AppState.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Features/OpenFiles/OpenFilesOnDisk.h"
#include "Views/EditorArea/WelcomeView.h"
#include "Views/WidgetLifetime.h"

#include <QLabel>
#include <QVBoxLayout>

EditorArea::EditorArea(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("editorArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_diskNotice = new QLabel(this);
    m_diskNotice->setObjectName(QStringLiteral("diskNotice"));
    m_diskNotice->setTextFormat(Qt::PlainText);
    m_diskNotice->setWordWrap(true);
    m_diskNotice->setSizePolicy(QSizePolicy::Preferred,
                                QSizePolicy::Maximum); // a strip, not a share of the area
    m_diskNotice->setContentsMargins(10, 6, 10, 6);
    m_diskNotice->setStyleSheet(QStringLiteral("#diskNotice { background: #6b4f00; color: #ffffff; }"));
    m_diskNotice->hide();
    layout->addWidget(m_diskNotice);
    connect(&m_state, &AppState::currentDocumentChanged, this, [this] { sync(); });
    connect(&m_state, &AppState::documentsChanged, this, [this] { sync(); });
    connect(&m_state, &AppState::currentDocumentIndexChanged, this, [this] { sync(); });
    connect(&m_state, &AppState::showMinimapChanged, this, [this] { sync(); });
    sync();
}

void EditorArea::sync() {
    const DocumentPtr document = m_state.currentDocument();
    disconnect(m_diskStatusConnection);
    if (document)
        m_diskStatusConnection =
            connect(document.get(), &Document::diskStatusChanged, this, &EditorArea::showDiskStatus);
    showDiskStatus();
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
    // user types next belongs in it, not in the button or row that brought it up. A file
    // opened from the Explorer leaves the keyboard where it was, whenever its tab comes.
    if (another && m_state.currentDocumentTakesKeyboard())
        m_editor->container()->textView()->setFocus(Qt::OtherFocusReason);
}

void EditorArea::showDiskStatus() {
    const DocumentPtr document = m_state.currentDocument();
    const QString text = document ? OpenFilesOnDisk::diskNotice(*document) : QString();
    m_diskNotice->setText(text);
    m_diskNotice->setVisible(!text.isEmpty());
}
