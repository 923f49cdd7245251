#pragma once

#include "App/MenuCommands.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <functional>

class AppState;
class QAction;
class QMenu;
class QMenuBar;

// Builds the menu bar from the menu table and keeps its living parts current: "Open
// Recent" follows the recent-files list, and "Check for Updates…" is enabled only while
// a check can start.
class MainMenu : public QObject {
    Q_OBJECT
public:
    MainMenu(QMenuBar* bar, AppState& state, const MenuServices& services);

    QMenu* menu(MenuId id) const { return m_menus.value(id); }
    QMenu* submenu(const QString& title) const { return m_submenus.value(title); }
    // The action titled `title` (the first one, in table order).
    QAction* action(const QString& title) const;
    QList<QAction*> commandActions() const;

    // Re-reads every condition that enables an item.
    void refreshEnabled();

private:
    QAction* addRow(QMenu* menu, const MenuRow& row);
    void rebuildRecentFiles();

    AppState& m_state;
    QMap<MenuId, QMenu*> m_menus;
    QMap<QString, QMenu*> m_submenus;
    QList<QAction*> m_actions;
    QList<std::pair<QAction*, std::function<bool()>>> m_conditions;
    QMenu* m_recent = nullptr;
};
