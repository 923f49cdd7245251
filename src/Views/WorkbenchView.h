#pragma once

#include "App/MenuCommands.h"
#include "Models/LessonInfo.h"
#include "Views/MainWindowLayout.h"

#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class EditorArea;
class OverlayEditor;
class OverlayLayer;
class TerminalHolder;

// The main window's content: toolbar, working row (sidebar, tab bar, editor area, lesson
// panel, bottom panel) and status bar, with the overlays on top. It holds no state of its
// own: every change of the application state reconciles the pieces at once, creating
// those whose condition turned true and retiring those whose condition turned false.
class WorkbenchView : public QWidget {
    Q_OBJECT
public:
    explicit WorkbenchView(AppState& state, const MenuServices& services = {}, QWidget* parent = nullptr);

    QWidget* toolbar() const { return m_toolbar; }
    QWidget* sidebar() const { return m_sidebar; }
    QWidget* tabBar() const { return m_tabBar; }
    EditorArea* editorArea() const { return m_editorArea; }
    QWidget* lessonPanel() const { return m_lessonPanel; }
    QWidget* bottomPanel() const { return m_bottomPanel; }
    TerminalHolder* terminals() const { return m_terminals; }
    QWidget* statusBar() const { return m_statusBar; }
    QWidget* sidebarDivider() const { return m_sidebarDivider; }
    QWidget* lessonDivider() const { return m_lessonDivider; }
    QWidget* bottomDivider() const { return m_bottomDivider; }
    OverlayLayer* overlay(MainWindowLayout::Overlay kind) const { return m_overlays.value(kind); }
    // The editor as the overlays reach it.
    OverlayEditor* overlayEditor() const { return m_overlayEditor; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    // Creates a piece with its divider when it turns present, retires both when it goes.
    void syncPiece(bool present, QWidget*& piece, QWidget*& divider, const QString& dividerName,
                   const std::function<QWidget*()>& make);
    void syncOverlays();
    void relayout();
    void applyTheme();

    AppState& m_state;
    QWidget* m_toolbar = nullptr;
    QWidget* m_tabBar = nullptr;
    EditorArea* m_editorArea = nullptr;
    QWidget* m_statusBar = nullptr;
    QWidget* m_sidebar = nullptr;
    QWidget* m_sidebarDivider = nullptr;
    QWidget* m_lessonPanel = nullptr;
    QWidget* m_lessonDivider = nullptr;
    std::optional<LessonInfo> m_lessonShown;
    QWidget* m_bottomPanel = nullptr;
    QWidget* m_bottomDivider = nullptr;
    QMap<MainWindowLayout::Overlay, OverlayLayer*> m_overlays;
    OverlayEditor* m_overlayEditor = nullptr;
    TerminalHolder* m_terminals = nullptr; // the terminal lives as long as the window
};
