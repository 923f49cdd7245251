#pragma once

#include "HighlightSpan.h"
#include "Models/Language.h"

#include <QRegularExpression>
#include <QString>
#include <vector>

// The ordered rule lists of the highlighter and the table that picks one per
// language. Patterns are compiled once per list and kept for the process.
namespace SyntaxRules {

enum class RuleList {
    swift,
    python,
    javaScript, // also TypeScript
    json,
    xml, // also HTML
    css,
    markdown,
    shell,
    go,
    rust,
    generic, // every other language
};
inline constexpr int ruleListCount = 11;

RuleList ruleListFor(Language language);

struct RuleDefinition {
    HighlightRole role;
    QString pattern;
    bool anchorsMatchLines = false; // "^" and "$" match at every line break
};

// The rules of a list in order, as pattern text.
std::vector<RuleDefinition> definitions(RuleList list);

struct CompiledRule {
    QRegularExpression expression;
    HighlightRole role;
};

// The rules of a list compiled (rules that do not compile are left out). Built
// on first use; thread-safe.
const std::vector<CompiledRule>& compiled(RuleList list);

// "\b(?:" + the words joined with "|" + ")\b"; the words go in unescaped.
QString wordListPattern(const QStringList& words);

} // namespace SyntaxRules
