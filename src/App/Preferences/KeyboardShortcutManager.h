#pragma once

#include "KeyboardShortcut.h"
#include "ShortcutAction.h"

#include <QMap>
#include <QObject>
#include <optional>

// Which shortcut each editor action has: the keys the menus use, with the user's own
// choices laid over them. Kept for the running session only.
class KeyboardShortcutManager : public QObject {
    Q_OBJECT
public:
    explicit KeyboardShortcutManager(QObject* parent = nullptr);

    // Every action that has a shortcut, customs included.
    const QMap<ShortcutAction, KeyboardShortcut>& shortcuts() const { return m_shortcuts; }
    const QMap<ShortcutAction, KeyboardShortcut>& customShortcuts() const { return m_customShortcuts; }

    // The action's shortcut; an empty one (no key) when it has none.
    KeyboardShortcut shortcut(ShortcutAction action) const;
    // Gives `action` the shortcut unless another action has it already: then nothing
    // changes and that action is returned.
    std::optional<ShortcutAction> setCustomShortcut(const KeyboardShortcut& shortcut, ShortcutAction action);
    void resetShortcut(ShortcutAction action);
    void resetAllShortcuts();

    // The keys the menus give the actions.
    static QMap<ShortcutAction, KeyboardShortcut> defaultShortcuts();

signals:
    void shortcutsChanged();
    void customShortcutsChanged();

private:
    void publish(const QMap<ShortcutAction, KeyboardShortcut>& customs);

    QMap<ShortcutAction, KeyboardShortcut> m_shortcuts;
    QMap<ShortcutAction, KeyboardShortcut> m_customShortcuts;
};
