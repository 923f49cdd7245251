/*
 * Converts shortcuts between their stored JSON form and the desktop's key sequences, and decides
 * when two shortcuts collide. Modifiers map to enum values by their position in one name table, so
 * toJson and fromJson round-trip through modifierName and modifierFromName. conflictsWith compares
 * the two keySequence results, where Command and Control both become Ctrl. It compares the stored
 * key and modifier sets only when both sequences come out empty.
 */
#include "KeyboardShortcut.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {
// Indexed by the Modifier enum's values, so the order must stay command, option, control, shift,
// or names and modifiers would be swapped.
const char* const modifierNames[] = {"command", "option", "control", "shift"};
} // namespace

QString modifierName(KeyboardShortcut::Modifier modifier) {
    return QString::fromLatin1(modifierNames[static_cast<int>(modifier)]);
}

std::optional<KeyboardShortcut::Modifier> modifierFromName(const QString& name) {
    // A linear search over the four names that is case-sensitive: "Shift" is not found and gives
    // none.
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(modifierNames[i]))
            return static_cast<KeyboardShortcut::Modifier>(i);
    return std::nullopt;
}

QJsonObject KeyboardShortcut::toJson() const {
    QJsonArray names;
    for (Modifier m : modifiers)
        names.append(modifierName(m));
    // Modifiers are written in stored order, repeats included, so fromJson gives back a shortcut
    // equal under operator==.
    return {{QStringLiteral("key"), key}, {QStringLiteral("modifiers"), names}};
}

std::optional<KeyboardShortcut> KeyboardShortcut::fromJson(const QJsonObject& object) {
    const QJsonValue key = object.value(QStringLiteral("key"));
    const QJsonValue modifiers = object.value(QStringLiteral("modifiers"));
    // A missing key yields an undefined value, which fails these type checks as well.
    if (!key.isString() || !modifiers.isArray())
        return std::nullopt;
    KeyboardShortcut shortcut;
    shortcut.key = key.toString();
    for (const QJsonValue& name : modifiers.toArray()) {
        // One unknown or non-string modifier rejects the whole shortcut instead of dropping that
        // entry. An empty array gives a shortcut with no modifiers.
        const std::optional<Modifier> m = name.isString() ? modifierFromName(name.toString()) : std::nullopt;
        if (!m)
            return std::nullopt;
        shortcut.modifiers.append(*m);
    }
    return shortcut;
}

std::optional<KeyboardShortcut> KeyboardShortcut::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error or a top-level array gives none before the object overload runs its own
    // checks.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

bool KeyboardShortcut::conflictsWith(const KeyboardShortcut& other) const {
    // Command and Control are one key here, so what conflicts is what the desktop would
    // see: the same key sequence.
    const QKeySequence mine = keySequence();
    const QKeySequence theirs = other.keySequence();
    // If either side gives a sequence, they conflict only when the sequences are equal. For
    // example, {"s",[command]} and {"S",[control]} both give Ctrl+S and conflict.
    if (!mine.isEmpty() || !theirs.isEmpty())
        return mine == theirs;
    // Neither key is one the desktop knows: compare them as stored.
    if (key.compare(other.key, Qt::CaseInsensitive) != 0)
        return false;
    // Folds Command into Control and drops order and repeats, matching what keySequence does for
    // keys it can express.
    const auto desktopModifiers = [](const QList<Modifier>& list) {
        QSet<Modifier> set;
        for (Modifier m : list)
            set.insert(m == Modifier::command ? Modifier::control : m);
        return set;
    };
    return desktopModifiers(modifiers) == desktopModifiers(other.modifiers);
}

QKeySequence KeyboardShortcut::keySequence() const {
    QStringList parts;
    const QSet<Modifier> set(modifiers.begin(), modifiers.end());
    if (set.contains(Modifier::command) || set.contains(Modifier::control))
        parts << QStringLiteral("Ctrl");
    if (set.contains(Modifier::option))
        parts << QStringLiteral("Alt");
    if (set.contains(Modifier::shift))
        parts << QStringLiteral("Shift");
    // The key is uppercased so "s" and "S" give one sequence. The parts are always ordered Ctrl,
    // Alt, Shift, key, whatever the stored modifier order. An empty result is what conflictsWith
    // treats as a key the desktop does not know.
    parts << key.toUpper();
    return QKeySequence::fromString(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
}
