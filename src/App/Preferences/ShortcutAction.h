#pragma once

#include <QList>
#include <QString>
#include <optional>

// The editor actions a shortcut can be given to, in their fixed order.
enum class ShortcutAction {
    newFile,
    newWindow,
    openFile,
    openFolder,
    save,
    saveAs,
    saveAll,
    closeTab,
    closeWindow,
    undo,
    redo,
    cut,
    copy,
    paste,
    selectAll,
    duplicateLine,
    deleteLine,
    moveLineUp,
    moveLineDown,
    copyLineUp,
    copyLineDown,
    indentLine,
    outdentLine,
    toggleComment,
    blockComment,
    expandSelection,
    shrinkSelection,
    selectWord,
    selectLine,
    addCursorAbove,
    addCursorBelow,
    addCursorToLineEnds,
    find,
    findAndReplace,
    findInFiles,
    findNext,
    findPrevious,
    replaceNext,
    replaceAll,
    goToFile,
    goToLine,
    goToSymbol,
    goToDefinition,
    goBack,
    goForward,
    nextTab,
    previousTab,
    switchTab1,
    switchTab2,
    switchTab3,
    switchTab4,
    switchTab5,
    toggleSidebar,
    toggleTerminal,
    toggleMinimap,
    toggleLineNumbers,
    toggleWordWrap,
    zoomIn,
    zoomOut,
    resetZoom,
    splitHorizontal,
    splitVertical,
    focusEditor,
    focusSidebar,
    focusTerminal,
    formatDocument,
    formatJSON,
    formatXML,
    sortLines,
    foldAll,
    unfoldAll,
    foldLevel1,
    foldLevel2,
    foldLevel3,
    toggleFold,
    run,
    runInTerminal,
    stop,
    debug,
    toggleBookmark,
    nextBookmark,
    previousBookmark,
    clearBookmarks,
    insertSnippet,
    surroundWith
};

namespace ShortcutActions {

// Every action in order.
const QList<ShortcutAction>& all();
// The case name ("newFile").
QString name(ShortcutAction action);
// The action of exactly that name (case matters), or none.
std::optional<ShortcutAction> fromName(const QString& name);

} // namespace ShortcutActions
