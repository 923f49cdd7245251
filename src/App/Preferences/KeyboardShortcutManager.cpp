/*
 * Holds the effective shortcut for each action: the defaults with the user's custom shortcuts laid
 * over them. Every change builds a new customs map and hands it to publish. publish rebuilds the
 * effective map from defaultShortcuts and stores both maps before any signal fires.
 * setCustomShortcut checks the candidate against every other action's effective shortcut first, so
 * a rejected change leaves both maps as they were.
 */
#include "KeyboardShortcutManager.h"

KeyboardShortcutManager::KeyboardShortcutManager(QObject* parent)
    : QObject(parent), m_shortcuts(defaultShortcuts()) {}

QMap<ShortcutAction, KeyboardShortcut> KeyboardShortcutManager::defaultShortcuts() {
    using A = ShortcutAction;
    using M = KeyboardShortcut::Modifier;
    const QList<M> cmd = {M::command};
    const QList<M> shiftCmd = {M::shift, M::command};
    // Returns a new map on every call, which publish relies on to rebuild from scratch.
    // toggleTerminal uses Control alone. Because Command and Control give the same Ctrl sequence,
    // a custom Command+` for another action would conflict with it.
    return {
        {A::newFile, {"n", cmd}},
        {A::newWindow, {"n", shiftCmd}},
        {A::openFile, {"o", cmd}},
        {A::save, {"s", cmd}},
        {A::saveAs, {"s", shiftCmd}},
        {A::saveAll, {"s", {M::option, M::command}}},
        {A::undo, {"z", cmd}},
        {A::redo, {"z", shiftCmd}},
        {A::cut, {"x", cmd}},
        {A::copy, {"c", cmd}},
        {A::paste, {"v", cmd}},
        {A::selectAll, {"a", cmd}},
        {A::find, {"f", cmd}},
        {A::findAndReplace, {"h", cmd}},
        {A::findInFiles, {"f", shiftCmd}},
        {A::goToFile, {"p", cmd}},
        {A::goToLine, {"g", cmd}},
        {A::toggleSidebar, {"b", cmd}},
        {A::toggleTerminal, {"`", {M::control}}},
        {A::toggleMinimap, {"m", shiftCmd}},
        {A::formatJSON, {"j", shiftCmd}},
        {A::formatXML, {"x", shiftCmd}},
        {A::run, {"r", cmd}},
        {A::runInTerminal, {"r", shiftCmd}},
        {A::stop, {".", cmd}},
    };
}

KeyboardShortcut KeyboardShortcutManager::shortcut(ShortcutAction action) const {
    // An action missing from the map gives a default-constructed shortcut: an empty key and no
    // modifiers.
    return m_shortcuts.value(action);
}

std::optional<ShortcutAction> KeyboardShortcutManager::setCustomShortcut(const KeyboardShortcut& shortcut,
                                                                         ShortcutAction action) {
    // The action's own current shortcut is skipped, so giving an action the keys it already has
    // succeeds. When several actions conflict, the first in map order is returned.
    for (auto it = m_shortcuts.constBegin(); it != m_shortcuts.constEnd(); ++it)
        if (it.key() != action && it.value().conflictsWith(shortcut))
            return it.key();
    // Works on a copy so that publish can compare the old customs with the new ones.
    QMap<ShortcutAction, KeyboardShortcut> customs = m_customShortcuts;
    customs.insert(action, shortcut);
    publish(customs);
    return std::nullopt;
}

void KeyboardShortcutManager::resetShortcut(ShortcutAction action) {
    // Resetting an action that has no custom shortcut changes nothing and emits nothing.
    if (!m_customShortcuts.contains(action))
        return;
    QMap<ShortcutAction, KeyboardShortcut> customs = m_customShortcuts;
    customs.remove(action);
    publish(customs);
}

void KeyboardShortcutManager::resetAllShortcuts() {
    publish({});
}

void KeyboardShortcutManager::publish(const QMap<ShortcutAction, KeyboardShortcut>& customs) {
    // Customs replace defaults key by key. A custom equal to its default still counts as a custom:
    // it changes customShortcuts but not shortcuts, so only customShortcutsChanged fires.
    QMap<ShortcutAction, KeyboardShortcut> all = defaultShortcuts();
    for (auto it = customs.constBegin(); it != customs.constEnd(); ++it)
        all.insert(it.key(), it.value());
    const bool customsChanged = customs != m_customShortcuts;
    const bool shortcutsChanged = all != m_shortcuts;
    m_customShortcuts = customs;
    m_shortcuts = all;
    // Both members are updated before emitting so that slots read the new state. Each signal fires
    // only when its own map actually changed.
    if (customsChanged)
        emit this->customShortcutsChanged();
    if (shortcutsChanged)
        emit this->shortcutsChanged();
}
