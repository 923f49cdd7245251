/*
 * Gives each Language its display name, case name, default extension and matching extensions from
 * one static table indexed by the enum's integer value, so the rows must stay in the enum's
 * declaration order. The lookups by display name and by extension walk allCases() in that order
 * and return the first match.
 */
#include "Language.h"

#include <QStringList>

namespace Languages {

namespace {
// One row per language; `extensions` holds the lowercase forms fromExtension() compares against,
// and plainText has none, so it is reached only as the fallback.
struct LanguageRow {
    const char* caseName;
    const char* displayName;
    const char* fileExtension;
    std::initializer_list<const char*> extensions;
};

const std::array<LanguageRow, languageCount>& rows() {
    static const std::array<LanguageRow, languageCount> table = {{
        {"plainText", "Plain Text", "txt", {}},
        {"swift", "Swift", "swift", {"swift"}},
        {"python", "Python", "py", {"py", "pyw", "python"}},
        {"javascript", "JavaScript", "js", {"js", "mjs", "cjs", "javascript"}},
        {"typescript", "TypeScript", "ts", {"ts", "tsx", "typescript"}},
        {"json", "JSON", "json", {"json"}},
        {"xml", "XML", "xml", {"xml", "plist"}},
        {"html", "HTML", "html", {"html", "htm"}},
        {"css", "CSS", "css", {"css", "scss", "sass"}},
        {"markdown", "Markdown", "md", {"md", "markdown"}},
        {"yaml", "YAML", "yml", {"yml", "yaml"}},
        {"go", "Go", "go", {"go", "golang"}},
        {"rust", "Rust", "rs", {"rs", "rust"}},
        {"c", "C", "c", {"c", "h"}},
        {"cpp", "C++", "cpp", {"cpp", "cc", "cxx", "hpp"}},
        {"java", "Java", "java", {"java"}},
        {"shell", "Shell", "sh", {"sh", "bash", "zsh", "shell"}},
        {"ruby", "Ruby", "rb", {"rb", "ruby"}},
        {"php", "PHP", "php", {"php"}},
        {"sql", "SQL", "sql", {"sql"}},
    }};
    return table;
}

// Indexes by the enum's integer value: Language::cpp is 14 and reads the fifteenth row, the C++
// one.
const LanguageRow& row(Language language) {
    return rows()[static_cast<size_t>(language)];
}
} // namespace

const std::array<Language, languageCount>& allCases() {
    // Casts 0 to languageCount - 1 in turn, built once on the first call.
    static const std::array<Language, languageCount> cases = [] {
        std::array<Language, languageCount> a{};
        for (int i = 0; i < languageCount; ++i)
            a[size_t(i)] = static_cast<Language>(i);
        return a;
    }();
    return cases;
}

QString displayName(Language language) {
    return QString::fromUtf8(row(language).displayName);
}

std::optional<Language> fromRawValue(QStringView rawValue) {
    // Compares exactly, so "C++" gives cpp but "c++" gives none.
    for (Language l : allCases())
        if (rawValue == QLatin1String(row(l).displayName))
            return l;
    return std::nullopt;
}

QString caseName(Language language) {
    return QString::fromLatin1(row(language).caseName);
}

QString fileExtension(Language language) {
    return QString::fromLatin1(row(language).fileExtension);
}

Language fromExtension(QStringView extension) {
    // Lowercased first, so "PY" finds python; "h" finds C, never C++.
    const QString lower = extension.toString().toLower();
    if (lower.isEmpty())
        return Language::plainText;
    for (Language l : allCases())
        for (const char* ext : row(l).extensions)
            if (lower == QLatin1String(ext))
                return l;
    return Language::plainText;
}

bool canRunUnsavedText(Language language) {
    switch (language) {
    case Language::swift:
    case Language::python:
    case Language::javascript:
    case Language::typescript:
    case Language::go:
    case Language::shell:
    case Language::ruby:
    case Language::php:
        return true;
    default:
        return false;
    }
}

} // namespace Languages
