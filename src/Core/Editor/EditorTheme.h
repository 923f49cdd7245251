#pragma once

#include "CodableColor.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A colour theme: a name, a dark-or-light flag and seventeen colours. Two themes
// are equal only when every field is; the name alone is the theme's identity in
// lists and in the stored choice.
struct EditorTheme {
    QString name;
    bool isDark = false;
    CodableColor backgroundColor;
    CodableColor textColor;
    CodableColor cursorColor;
    CodableColor selectionColor;
    CodableColor lineNumberColor;
    CodableColor currentLineColor;
    CodableColor gutterColor;
    CodableColor keywordColor;
    CodableColor stringColor;
    CodableColor commentColor;
    CodableColor numberColor;
    CodableColor typeColor;
    CodableColor functionColor;
    CodableColor variableColor;
    CodableColor operatorColor;
    CodableColor preprocessorColor;
    CodableColor attributeColor;

    const QString& id() const { return name; }

    friend bool operator==(const EditorTheme&, const EditorTheme&) = default;

    // The six built-in themes, each built once on first use.
    static const EditorTheme& monokai();
    static const EditorTheme& dracula();
    static const EditorTheme& solarizedDark();
    static const EditorTheme& oneDark();
    static const EditorTheme& githubLight();
    static const EditorTheme& neonKelvo();
    // The six built-ins in that order.
    static const QList<EditorTheme>& allThemes();

    // The theme-file form: name, isDark, then the colours in field order.
    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    // Strict decoding of a theme file: every key present with its JSON type; keys
    // it does not know are ignored. On failure *error says why.
    static std::optional<EditorTheme> fromJson(const QJsonObject& object, QString* error = nullptr);
    static std::optional<EditorTheme> fromJsonBytes(const QByteArray& bytes, QString* error = nullptr);
};

size_t qHash(const EditorTheme& theme, size_t seed = 0) noexcept;
