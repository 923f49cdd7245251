#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <optional>

// A key with its modifiers, as stored: {"key": "s", "modifiers": ["command", "shift"]}.
struct KeyboardShortcut {
    enum class Modifier { command, option, control, shift };

    QString key;
    QList<Modifier> modifiers;

    bool operator==(const KeyboardShortcut&) const = default;

    QJsonObject toJson() const;
    // None when "key" or "modifiers" is missing or of another type, or a modifier is
    // not one of the four names.
    static std::optional<KeyboardShortcut> fromJson(const QJsonObject& object);
    static std::optional<KeyboardShortcut> fromJson(const QByteArray& json);

    // Both give the same key sequence on this desktop: the key in any case, the modifiers
    // in any order, Command and Control alike.
    bool conflictsWith(const KeyboardShortcut& other) const;
    // On this desktop Command and Control are both Ctrl, Option is Alt.
    QKeySequence keySequence() const;
};

QString modifierName(KeyboardShortcut::Modifier modifier);
std::optional<KeyboardShortcut::Modifier> modifierFromName(const QString& name);
