#pragma once

#include "Models/Document.h"

#include <QWidget>

class AppState;
class QLabel;
class WelcomeView;
class KelvoEditorView;

// The editor slot of the main window: one editor view for whichever document is current
// (the same view takes on the next document), or the welcome page when there is none.
class EditorArea : public QWidget {
    Q_OBJECT
public:
    explicit EditorArea(AppState& state, QWidget* parent = nullptr);

    KelvoEditorView* editor() const { return m_editor; }
    WelcomeView* welcome() const { return m_welcome; }
    // Above the editor while the current document's file changed or went away on disk.
    QLabel* diskNotice() const { return m_diskNotice; }

private:
    void sync();
    void showDiskStatus();

    AppState& m_state;
    KelvoEditorView* m_editor = nullptr;
    WelcomeView* m_welcome = nullptr;
    QLabel* m_diskNotice = nullptr;
    QMetaObject::Connection m_diskStatusConnection;
};
