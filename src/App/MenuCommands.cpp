/*
 * Describes the menu bar as a flat list of rows, each tagged with its menu and, for nested items,
 * the title of the submenu it sits under. table() binds each command either to AppState or to an
 * optional callback in MenuServices. Callbacks that may be unset are wrapped so that an empty
 * function does nothing when chosen. recentFileRows() builds the Open Recent children separately,
 * from the recent-files list as it stands when called. menuOrder() and the title functions give
 * the top-level order and the mnemonic titles.
 */
#include "MenuCommands.h"

#include "App/AppState.h"
#include "Features/Runner/CodeRunner.h"
#include "Services/PathUtilities.h"
#include "Services/PlainLine.h"

namespace MenuCommands {

namespace {

// The design's Command key is Ctrl here; its Control key (only "Toggle Bottom Panel"
// uses it) becomes Ctrl as well, which collides with nothing.
QKeySequence keys(QKeyCombination combination) {
    return QKeySequence(combination);
}

// A row with a non-empty submenu belongs under the submenuHead with that same title in the same
// menu.
MenuRow command(MenuId menu, const QString& title, QKeySequence shortcut, std::function<void()> action,
                const QString& submenu = {}) {
    MenuRow row;
    row.menu = menu;
    row.submenu = submenu;
    row.title = title;
    row.shortcut = std::move(shortcut);
    row.action = std::move(action);
    return row;
}

// A divider's submenu works the same way: an empty one places the separator in the top-level menu.
MenuRow divider(MenuId menu, const QString& submenu = {}) {
    MenuRow row;
    row.menu = menu;
    row.submenu = submenu;
    row.kind = MenuRow::Kind::divider;
    return row;
}

// A head leaves submenu empty, so it sits in the top-level menu, and its title is the key that its
// child rows repeat. The recentFiles kind marks the Open Recent head, whose children come from
// recentFileRows.
MenuRow submenuHead(MenuId menu, const QString& title, MenuRow::Kind kind = MenuRow::Kind::submenu) {
    MenuRow row;
    row.menu = menu;
    row.kind = kind;
    row.title = title;
    return row;
}

// A row that is disabled while the condition says no, or when there is none.
MenuRow enabledWhen(MenuRow row, std::function<bool()> condition) {
    // An empty std::function evaluates to false here, so, for example, Check for Updates stays
    // disabled when services.canCheckForUpdates is unset.
    row.isEnabled = [condition = std::move(condition)] { return condition && condition(); };
    return row;
}

} // namespace

QList<MenuId> menuOrder() {
    // These are the six menus in the order the bar shows them.
    return {MenuId::file, MenuId::edit, MenuId::view, MenuId::run, MenuId::find, MenuId::help};
}

QString menuTitle(MenuId menu) {
    switch (menu) {
    case MenuId::file:
        return QStringLiteral("File");
    case MenuId::edit:
        return QStringLiteral("Edit");
    case MenuId::view:
        return QStringLiteral("View");
    case MenuId::run:
        return QStringLiteral("Run");
    case MenuId::find:
        return QStringLiteral("Find");
    case MenuId::help:
        return QStringLiteral("Help");
    }
    // This is reached only for a value outside the enum, which gets an empty title.
    return {};
}

QString menuBarTitle(MenuId menu) {
    // File and Find share their first letter; Find takes its second.
    if (menu == MenuId::find)
        return QStringLiteral("F&ind");
    // For example, MenuId::edit gives "&Edit", which makes E its mnemonic.
    return QLatin1Char('&') + menuTitle(menu);
}

QString escapeMenuText(QString text) {
    // Qt reads a single & as a mnemonic marker; doubling it shows the character literally, so
    // "R&D" becomes "R&&D".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Rows appear in the order their menus and submenus display them. The format and transform strings
// are shared between each head and its children so the titles always match.
QList<MenuRow> table(AppState& s, const MenuServices& services) {
    using M = MenuId;
    const QString format = QStringLiteral("Format");
    const QString transform = QStringLiteral("Transform");
    // Every action captures this raw pointer, so the AppState must outlive the rows built here.
    AppState* state = &s;
    // The services are copied into each edit action, so the rows do not depend on the caller's
    // MenuServices staying alive.
    auto edit = [services](EditAction a) {
        return [services, a] {
            if (services.edit)
                services.edit(a);
        };
    };
    // call copies f at the moment the table is built. Assigning a service afterwards does not
    // reach rows that already exist, and an unset service makes its row do nothing.
    auto call = [](const std::function<void()>& f) {
        return [f] {
            if (f)
                f();
        };
    };
    // Each transform row passes its own TextTransform value to AppState::transformText.
    auto transformBy = [state](TextTransform t) { return [state, t] { state->transformText(t); }; };

    QList<MenuRow> rows{
        // File
        command(M::file, QStringLiteral("New File"), keys(Qt::CTRL | Qt::Key_N),
                [state] { state->createNewTab(); }),
        command(M::file, QStringLiteral("New Window"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_N), [] {}),
        divider(M::file),
        command(M::file, QStringLiteral("Open..."), keys(Qt::CTRL | Qt::Key_O),
                [state] { state->showOpenPanel(); }),
        submenuHead(M::file, QStringLiteral("Open Recent"), MenuRow::Kind::recentFiles),
        divider(M::file),
        command(M::file, QStringLiteral("Clone Repository…"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
                [state] { state->setShowCloneDialog(true); }),
        command(M::file, QStringLiteral("Save"), keys(Qt::CTRL | Qt::Key_S),
                [state] { state->saveCurrentDocument(); }),
        command(M::file, QStringLiteral("Save As..."), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                [state] { state->saveCurrentDocumentAs(); }),
        command(M::file, QStringLiteral("Save All"), keys(Qt::CTRL | Qt::ALT | Qt::Key_S),
                [state] { state->saveAllDocuments(); }),
        divider(M::file),
        command(M::file, QStringLiteral("Quit"), keys(Qt::CTRL | Qt::Key_Q), call(services.quit)),

        // Edit: the standard text-editing group, then Format and Transform, then Preferences.
        command(M::edit, QStringLiteral("Undo"), keys(Qt::CTRL | Qt::Key_Z), edit(EditAction::undo)),
        command(M::edit, QStringLiteral("Redo"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                edit(EditAction::redo)),
        divider(M::edit),
        command(M::edit, QStringLiteral("Cut"), keys(Qt::CTRL | Qt::Key_X), edit(EditAction::cut)),
        command(M::edit, QStringLiteral("Copy"), keys(Qt::CTRL | Qt::Key_C), edit(EditAction::copy)),
        command(M::edit, QStringLiteral("Paste"), keys(Qt::CTRL | Qt::Key_V), edit(EditAction::paste)),
        command(M::edit, QStringLiteral("Select All"), keys(Qt::CTRL | Qt::Key_A),
                edit(EditAction::selectAll)),
        divider(M::edit),
        submenuHead(M::edit, format),
        command(
            M::edit, QStringLiteral("Format JSON"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_J),
            [state] { state->formatCurrentDocument(FormatType::json); }, format),
        command(
            M::edit, QStringLiteral("Format XML"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_X),
            [state] { state->formatCurrentDocument(FormatType::xml); }, format),
        divider(M::edit, format),
        command(
            M::edit, QStringLiteral("Sort Lines Ascending"), {}, [state] { state->sortLines(true); }, format),
        command(
            M::edit, QStringLiteral("Sort Lines Descending"), {}, [state] { state->sortLines(false); },
            format),
        submenuHead(M::edit, transform),
        command(M::edit, QStringLiteral("UPPERCASE"), {}, transformBy(TextTransform::upperCase), transform),
        command(M::edit, QStringLiteral("lowercase"), {}, transformBy(TextTransform::lowerCase), transform),
        command(M::edit, QStringLiteral("Title Case"), {}, transformBy(TextTransform::titleCase), transform),
        command(M::edit, QStringLiteral("camelCase"), {}, transformBy(TextTransform::camelCase), transform),
        command(M::edit, QStringLiteral("snake_case"), {}, transformBy(TextTransform::snakeCase), transform),
        divider(M::edit),
        command(M::edit, QStringLiteral("Preferences…"), keys(Qt::CTRL | Qt::Key_Comma),
                call(services.openSettings)),

        // View
        command(M::view, QStringLiteral("Toggle Sidebar"), keys(Qt::CTRL | Qt::Key_B),
                [state] { state->setShowSidebar(!state->showSidebar()); }),
        command(M::view, QStringLiteral("Toggle Bottom Panel"), keys(Qt::CTRL | Qt::Key_QuoteLeft),
                [state] { state->setShowBottomPanel(!state->showBottomPanel()); }),
        command(M::view, QStringLiteral("Toggle Minimap"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
                [state] { state->setShowMinimap(!state->showMinimap()); }),

        // Run
        command(M::run, QStringLiteral("Run"), keys(Qt::CTRL | Qt::Key_R),
                [state] { state->runCurrentFile(); }),
        command(M::run, QStringLiteral("Run in Terminal"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
                [state] { state->runInTerminal(); }),
        enabledWhen(command(M::run, QStringLiteral("Stop"), keys(Qt::CTRL | Qt::Key_Period),
                            [state] { state->codeRunner().interrupt(); }),
                    [state] { return state->codeRunner().isRunning(); }),

        // Find: the flag first, then the mode.
        command(M::find, QStringLiteral("Find..."), keys(Qt::CTRL | Qt::Key_F),
                [state] {
                    state->setShowSearch(true);
                    state->setSearchMode(SearchMode::find);
                }),
        command(M::find, QStringLiteral("Find and Replace..."), keys(Qt::CTRL | Qt::Key_H),
                [state] {
                    state->setShowSearch(true);
                    state->setSearchMode(SearchMode::replace);
                }),
        command(M::find, QStringLiteral("Find in Project..."), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
                [state] {
                    state->setShowSearch(true);
                    state->setSearchMode(SearchMode::project);
                }),
        divider(M::find),
        command(M::find, QStringLiteral("Go to File..."), keys(Qt::CTRL | Qt::Key_P),
                [state] { state->setShowQuickOpen(true); }),
        command(M::find, QStringLiteral("Go to Line..."), keys(Qt::CTRL | Qt::Key_G),
                [state] { state->setShowGoToLine(true); }),

        // Help: the application menu's items.
        enabledWhen(
            command(M::help, QStringLiteral("Check for Updates…"), {}, call(services.checkForUpdates)),
            services.canCheckForUpdates),
        divider(M::help),
        command(M::help, QStringLiteral("Uninstall KelvoStudio…"), {}, call(services.uninstall)),
        divider(M::help),
        command(M::help, QStringLiteral("About KelvoStudio"), {}, call(services.showAbout)),
    };
    // The list is returned by value. Callers needing the recent files add recentFileRows
    // separately, under the "Open Recent" head.
    return rows;
}

// Each recent URL becomes a row titled by the last component of its path, so
// "/tmp/project/notes.txt" is shown as "notes.txt". Two files with the same name in different
// folders therefore get the same title.
QList<MenuRow> recentFileRows(AppState& s) {
    AppState* state = &s;
    QList<MenuRow> rows;
    const QList<QUrl> recent = state->recentFiles();
    // Each action captures its own url by value, so every row opens the file it was built for.
    for (const QUrl& url : recent) {
        rows.append(command(
            MenuId::file, PlainLine::from(PathUtilities::lastPathComponent(url.path())), {},
            [state, url] { state->openFile(url); }, QStringLiteral("Open Recent")));
    }
    // The divider and Clear Menu are added only when there is at least one recent file; an empty
    // list yields no rows at all.
    if (!recent.isEmpty()) {
        rows.append(divider(MenuId::file, QStringLiteral("Open Recent")));
        rows.append(command(
            MenuId::file, QStringLiteral("Clear Menu"), {}, [state] { state->clearRecentFiles(); },
            QStringLiteral("Open Recent")));
    }
    return rows;
}

} // namespace MenuCommands
