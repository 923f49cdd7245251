#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The languages the editor knows, in a fixed order that dispatch tables rely on.
enum class Language : int {
    plainText,
    swift,
    python,
    javascript,
    typescript,
    json,
    xml,
    html,
    css,
    markdown,
    yaml,
    go,
    rust,
    c,
    cpp,
    java,
    shell,
    ruby,
    php,
    sql,
};

inline constexpr int languageCount = 20;

namespace Languages {

// Every language in declaration order.
const std::array<Language, languageCount>& allCases();

// The display name, which is also the stored raw value ("Plain Text", "C++", ...).
QString displayName(Language language);
// The case-sensitive inverse of displayName.
std::optional<Language> fromRawValue(QStringView rawValue);
// The case name ("plainText", "cpp", ...).
QString caseName(Language language);
// The default file extension without a dot ("txt", "yml", ...).
QString fileExtension(Language language);
// Maps a file extension (any case, without the dot) to a language; unknown or empty gives plainText.
Language fromExtension(QStringView extension);
// The eight languages whose unsaved text can be run.
bool canRunUnsavedText(Language language);

} // namespace Languages
