#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class AppState;

// The menus of the menu bar, in order. On this desktop the application menu's items
// (updates, uninstall, about) live in Help, Preferences in Edit and Quit in File.
enum class MenuId { file, edit, view, run, find, help };

// The standard text-editing commands, acting on whichever text widget has the focus.
enum class EditAction { undo, redo, cut, copy, paste, selectAll };

// What the menu commands reach beyond the application state.
struct MenuServices {
    std::function<void()> checkForUpdates;
    std::function<bool()> canCheckForUpdates;
    std::function<void()> uninstall;
    std::function<void()> openSettings;
    std::function<void()> showAbout;
    std::function<void()> quit; // asks about unsaved work first
    std::function<void(EditAction)> edit;
};

// One row of the menu table: a command, a divider, or the head of a submenu. Rows
// whose `submenu` is set belong to the submenu of that title within their menu.
struct MenuRow {
    enum class Kind { command, divider, submenu, recentFiles };

    MenuId menu = MenuId::file;
    QString submenu;
    Kind kind = Kind::command;
    QString title;
    QKeySequence shortcut;
    std::function<void()> action;
    std::function<bool()> isEnabled; // empty: always enabled
};

namespace MenuCommands {

QList<MenuId> menuOrder();
QString menuTitle(MenuId menu);
// The title as the menu bar shows it, with its mnemonic ("&File": Alt+F opens it).
QString menuBarTitle(MenuId menu);

// Every row of every menu, in the order they appear.
QList<MenuRow> table(AppState& state, const MenuServices& services);

// The rows of "Open Recent" for the current recent-files list: one per file (titled with
// its file name), then a divider and "Clear Menu"; nothing for an empty list.
QList<MenuRow> recentFileRows(AppState& state);

// A menu text shows `text` literally: "&" is not a mnemonic marker.
QString escapeMenuText(QString text);

} // namespace MenuCommands
