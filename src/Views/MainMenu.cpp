/*
 * Builds the menu bar from the command table in two passes: first the top-level menus in
 * menuOrder, then each table row appended to its menu or to a submenu that an earlier row created.
 * Command actions are kept in m_actions, and those with an enabling condition in m_conditions,
 * which refreshEnabled re-reads whenever a menu is about to show or the runner's running state
 * changes. The recent-files submenu is emptied and refilled from its own row list each time the
 * state reports a change.
 */
#include "MainMenu.h"

#include "App/AppState.h"
#include "Features/Runner/CodeRunner.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

MainMenu::MainMenu(QMenuBar* bar, AppState& state, const MenuServices& services)
    : QObject(bar), m_state(state) {
    for (MenuId id : MenuCommands::menuOrder()) {
        QMenu* menu = bar->addMenu(MenuCommands::menuBarTitle(id));
        menu->setObjectName(QStringLiteral("menu") + MenuCommands::menuTitle(id));
        m_menus.insert(id, menu);
        connect(menu, &QMenu::aboutToShow, this, [this] { refreshEnabled(); });
    }
    for (const MenuRow& row : MenuCommands::table(state, services)) {
        // A row naming a submenu finds it only if an earlier submenu row made it, so table order
        // matters; a row whose parent is missing is skipped.
        QMenu* parent = row.submenu.isEmpty() ? m_menus.value(row.menu) : m_submenus.value(row.submenu);
        if (!parent)
            continue;
        switch (row.kind) {
        case MenuRow::Kind::divider:
            parent->addSeparator();
            break;
        case MenuRow::Kind::submenu:
        case MenuRow::Kind::recentFiles: {
            QMenu* sub = parent->addMenu(MenuCommands::escapeMenuText(row.title));
            sub->setObjectName(QStringLiteral("submenu") + row.title);
            // Submenus are keyed by title, so a later submenu with the same title replaces the
            // earlier one in lookups.
            m_submenus.insert(row.title, sub);
            if (row.kind == MenuRow::Kind::recentFiles)
                m_recent = sub;
            break;
        }
        case MenuRow::Kind::command:
            m_actions.append(addRow(parent, row));
            break;
        }
    }
    // F10 reaches the menu bar, as in every desktop application here: it opens the first menu.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, bar, [bar] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().constFirst());
    });
    connect(&m_state, &AppState::recentFilesChanged, this, [this] { rebuildRecentFiles(); });
    // "Stop" answers its shortcut only while a program runs, menu open or not.
    connect(&m_state.codeRunner(), &CodeRunner::isRunningChanged, this, [this] { refreshEnabled(); });
    rebuildRecentFiles();
    refreshEnabled();
}

QAction* MainMenu::addRow(QMenu* menu, const MenuRow& row) {
    auto* action = new QAction(MenuCommands::escapeMenuText(row.title), menu);
    // NoRole keeps the platform from moving items such as Quit or Preferences into the application
    // menu by matching their text.
    action->setMenuRole(QAction::NoRole);
    if (!row.shortcut.isEmpty())
        action->setShortcut(row.shortcut);
    // The row's function is copied into the lambda; an empty one makes the item do nothing when
    // triggered.
    connect(action, &QAction::triggered, this, [fn = row.action] {
        if (fn)
            fn();
    });
    menu->addAction(action);
    if (row.isEnabled)
        m_conditions.append({action, row.isEnabled});
    return action;
}

QAction* MainMenu::action(const QString& title) const {
    const QString text = MenuCommands::escapeMenuText(title);
    for (QAction* a : m_actions) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

QList<QAction*> MainMenu::commandActions() const {
    return m_actions;
}

void MainMenu::refreshEnabled() {
    for (const auto& [action, condition] : m_conditions)
        action->setEnabled(condition());
}

void MainMenu::rebuildRecentFiles() {
    if (!m_recent)
        return;
    // "Clear Menu" rebuilds this menu from inside its own action: take the old actions
    // out now and delete them once that action has finished.
    for (QAction* old : m_recent->actions()) {
        m_recent->removeAction(old);
        // Only actions this submenu owns are deleted, and deleteLater lets the triggering action
        // live until its handler returns.
        if (old->parent() == m_recent)
            old->deleteLater();
    }
    // These actions are not added to m_actions, so action() and commandActions() never return a
    // recent-file item.
    for (const MenuRow& row : MenuCommands::recentFileRows(m_state)) {
        if (row.kind == MenuRow::Kind::divider)
            m_recent->addSeparator();
        else
            addRow(m_recent, row);
    }
}
