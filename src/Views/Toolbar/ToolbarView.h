#pragma once

#include "App/MenuCommands.h"
#include "Models/Document.h"

#include <QWidget>

class AppState;
class QAbstractButton;
class QHBoxLayout;
class QMenu;
class QToolButton;
class ToolbarButton;
class ToolbarToggleButton;

// The strip of buttons across the top of the main window. Every control does what its
// menu command does and shows that command's keys in its tooltip; the toolbar registers
// no shortcut of its own (a second action on the same keys would make both ambiguous).
class ToolbarView : public QWidget {
    Q_OBJECT
public:
    ToolbarView(AppState& state, MenuServices services, QWidget* parent = nullptr);

    // The control with this object name ("newFile", "toggleSidebar", "run", ...).
    QAbstractButton* control(const QString& name) const;
    QAbstractButton* runButton() const { return m_run; }
    QMenu* formatMenu() const { return m_formatMenu; }

    // "Label (keys)" for a menu command, the keys in the desktop's own notation; the label
    // is the command's title unless given.
    static QString helpText(const QList<MenuRow>& rows, const QString& menuTitle, const QString& label = {});
    // The keys of a menu command in the desktop's notation; empty when it has none.
    static QString shortcutText(const QList<MenuRow>& rows, const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolbarButton* addButton(const QString& name, const QString& symbol, const QString& help,
                             std::function<void()> action);
    ToolbarToggleButton* addToggle(const QString& name, const QString& symbol, const QString& help,
                                   std::function<void()> action);
    QToolButton* makeFormatMenu(const QList<MenuRow>& rows);
    void watchCurrentDocument();
    void syncToggles();
    void syncRunButton();

    AppState& m_state;
    MenuServices m_services;
    QHBoxLayout* m_row = nullptr;
    QHBoxLayout* m_group = nullptr; // where addButton puts the next button
    DocumentPtr m_document;
    QMetaObject::Connection m_languageConnection;
    ToolbarToggleButton* m_sidebar = nullptr;
    ToolbarToggleButton* m_minimap = nullptr;
    ToolbarToggleButton* m_bottomPanel = nullptr;
    QAbstractButton* m_run = nullptr;
    QMenu* m_formatMenu = nullptr;
};
