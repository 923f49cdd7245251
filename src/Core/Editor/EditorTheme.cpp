/*
 * Converts an EditorTheme to and from JSON, and hashes it, by walking one table that pairs each
 * colour's JSON key with a pointer to that member. Writing emits the name, isDark and every
 * colour. Reading checks the name and isDark types first, then requires every colour key, and
 * stops at the first failure, leaving its reason in the optional error string. fromJsonBytes
 * parses raw bytes and rejects anything but a JSON object before handing it to fromJson. All three
 * paths share the table, so a new colour field needs one entry there and a larger array size.
 */
#include "EditorTheme.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonParseError>
#include <array>

namespace {

// The member pointer lets one loop read or write any colour of a theme, as in
// `theme.*field.member`.
struct ColorField {
    const char* key;
    CodableColor EditorTheme::*member;
};

// The seventeen colours in field order; the JSON key is the field's name.
constexpr std::array<ColorField, 17> colorFields{{
    {"backgroundColor", &EditorTheme::backgroundColor},
    {"textColor", &EditorTheme::textColor},
    {"cursorColor", &EditorTheme::cursorColor},
    {"selectionColor", &EditorTheme::selectionColor},
    {"lineNumberColor", &EditorTheme::lineNumberColor},
    {"currentLineColor", &EditorTheme::currentLineColor},
    {"gutterColor", &EditorTheme::gutterColor},
    {"keywordColor", &EditorTheme::keywordColor},
    {"stringColor", &EditorTheme::stringColor},
    {"commentColor", &EditorTheme::commentColor},
    {"numberColor", &EditorTheme::numberColor},
    {"typeColor", &EditorTheme::typeColor},
    {"functionColor", &EditorTheme::functionColor},
    {"variableColor", &EditorTheme::variableColor},
    {"operatorColor", &EditorTheme::operatorColor},
    {"preprocessorColor", &EditorTheme::preprocessorColor},
    {"attributeColor", &EditorTheme::attributeColor},
}};

// A null `error` means the caller wants no message; the failure still shows as an empty optional.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

QJsonObject EditorTheme::toJson() const {
    QJsonObject object{{"name", name}, {"isDark", isDark}};
    for (const ColorField& field : colorFields)
        object.insert(QLatin1String(field.key), (this->*field.member).toJson());
    return object;
}

QByteArray EditorTheme::toJsonBytes() const {
    return QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
}

std::optional<EditorTheme> EditorTheme::fromJson(const QJsonObject& object, QString* error) {
    // Filled step by step, but returned only when every check passes, so a half-read theme never
    // reaches the caller.
    EditorTheme theme;
    const QJsonValue name = object.value(QLatin1String("name"));
    if (!name.isString()) {
        setError(error, name.isUndefined() ? QStringLiteral("missing key \"name\"")
                                           : QStringLiteral("\"name\" is not a string"));
        return std::nullopt;
    }
    theme.name = name.toString();
    const QJsonValue isDark = object.value(QLatin1String("isDark"));
    if (!isDark.isBool()) {
        setError(error, isDark.isUndefined() ? QStringLiteral("missing key \"isDark\"")
                                             : QStringLiteral("\"isDark\" is not a boolean"));
        return std::nullopt;
    }
    theme.isDark = isDark.toBool();
    for (const ColorField& field : colorFields) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        // A missing key gets its own message. Any other bad value takes the reason CodableColor
        // gives, prefixed with its key, for example "\"textColor\": <reason>".
        if (value.isUndefined()) {
            setError(error, QStringLiteral("missing key \"%1\"").arg(QLatin1String(field.key)));
            return std::nullopt;
        }
        QString reason;
        const auto color = CodableColor::fromJson(value, &reason);
        if (!color) {
            setError(error, QStringLiteral("\"%1\": %2").arg(QLatin1String(field.key), reason));
            return std::nullopt;
        }
        theme.*field.member = *color;
    }
    return theme;
}

std::optional<EditorTheme> EditorTheme::fromJsonBytes(const QByteArray& bytes, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // The offset is a byte position in `bytes`, so the message points at where parsing stopped.
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, QStringLiteral("not valid JSON (%1 at offset %2)")
                            .arg(parseError.errorString())
                            .arg(parseError.offset));
        return std::nullopt;
    }
    if (!document.isObject()) {
        setError(error, QStringLiteral("the JSON text is not an object"));
        return std::nullopt;
    }
    return fromJson(document.object(), error);
}

// Combines the name, isDark and every table colour in table order, which are the same fields the
// JSON holds.
size_t qHash(const EditorTheme& theme, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, theme.name);
    seed = combine(seed, theme.isDark);
    for (const ColorField& field : colorFields)
        seed = combine(seed, theme.*field.member);
    return seed;
}
