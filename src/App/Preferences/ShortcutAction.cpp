/*
 * Maps each ShortcutAction to its case name and back, using one table of names whose positions are
 * the enum's values. all() builds the list of actions by counting through that table. name()
 * indexes the table directly, and fromName() looks text up in a hash built from the table on its
 * first call. Both the list and the hash are built once, in static locals, and shared by every
 * later call. The table's order must match the enum's order, but the static_assert checks only
 * that their lengths match.
 */
#include "ShortcutAction.h"

#include <QHash>

namespace ShortcutActions {

namespace {
// Entry i is the name of the action whose enum value is i. Adding, removing or reordering an
// action means changing this table at the same place, or name() and fromName() pair actions with
// the wrong text.
const char* const names[] = {"newFile",
                             "newWindow",
                             "openFile",
                             "openFolder",
                             "save",
                             "saveAs",
                             "saveAll",
                             "closeTab",
                             "closeWindow",
                             "undo",
                             "redo",
                             "cut",
                             "copy",
                             "paste",
                             "selectAll",
                             "duplicateLine",
                             "deleteLine",
                             "moveLineUp",
                             "moveLineDown",
                             "copyLineUp",
                             "copyLineDown",
                             "indentLine",
                             "outdentLine",
                             "toggleComment",
                             "blockComment",
                             "expandSelection",
                             "shrinkSelection",
                             "selectWord",
                             "selectLine",
                             "addCursorAbove",
                             "addCursorBelow",
                             "addCursorToLineEnds",
                             "find",
                             "findAndReplace",
                             "findInFiles",
                             "findNext",
                             "findPrevious",
                             "replaceNext",
                             "replaceAll",
                             "goToFile",
                             "goToLine",
                             "goToSymbol",
                             "goToDefinition",
                             "goBack",
                             "goForward",
                             "nextTab",
                             "previousTab",
                             "switchTab1",
                             "switchTab2",
                             "switchTab3",
                             "switchTab4",
                             "switchTab5",
                             "toggleSidebar",
                             "toggleTerminal",
                             "toggleMinimap",
                             "toggleLineNumbers",
                             "toggleWordWrap",
                             "zoomIn",
                             "zoomOut",
                             "resetZoom",
                             "splitHorizontal",
                             "splitVertical",
                             "focusEditor",
                             "focusSidebar",
                             "focusTerminal",
                             "formatDocument",
                             "formatJSON",
                             "formatXML",
                             "sortLines",
                             "foldAll",
                             "unfoldAll",
                             "foldLevel1",
                             "foldLevel2",
                             "foldLevel3",
                             "toggleFold",
                             "run",
                             "runInTerminal",
                             "stop",
                             "debug",
                             "toggleBookmark",
                             "nextBookmark",
                             "previousBookmark",
                             "clearBookmarks",
                             "insertSnippet",
                             "surroundWith"};
// The number of names is taken from the array itself, so it follows the table's length: 85 entries
// here.
constexpr int count = int(sizeof(names) / sizeof(names[0]));
// The build fails when the table and the enum differ in length: surroundWith, the last case, is
// 84, so the table needs exactly 85 names. Two names that trade places still pass this check.
static_assert(count == static_cast<int>(ShortcutAction::surroundWith) + 1);
} // namespace

// The list is filled on the first call with the casts of 0 through count - 1, so it is in enum
// order and holds each action exactly once. Every caller gets a reference to that one shared list.
const QList<ShortcutAction>& all() {
    static const QList<ShortcutAction> actions = [] {
        QList<ShortcutAction> list;
        for (int i = 0; i < count; ++i)
            list.append(static_cast<ShortcutAction>(i));
        return list;
    }();
    return actions;
}

// The action's value is used as the table index, so it must be one of the enum's cases, 0 to 84.
QString name(ShortcutAction action) {
    return QString::fromLatin1(names[static_cast<int>(action)]);
}

// The name-to-action hash is built on the first call and reused afterwards. Matching is exact
// QString equality, so "NewFile", " newFile" or an empty string give nullopt.
std::optional<ShortcutAction> fromName(const QString& text) {
    static const QHash<QString, ShortcutAction> byName = [] {
        QHash<QString, ShortcutAction> map;
        for (int i = 0; i < count; ++i)
            map.insert(QString::fromLatin1(names[i]), static_cast<ShortcutAction>(i));
        return map;
    }();
    const auto it = byName.constFind(text);
    if (it == byName.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace ShortcutActions
