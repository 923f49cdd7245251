#pragma once

#include "HighlightSpan.h"
#include "Models/Language.h"
#include "RuleScanner.h"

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
    // Finds exactly what `pattern` finds, by a plain scan; none for most rules.
    std::shared_ptr<const RuleScanner> scanner = {};
};

// The rules of a list in order, as pattern text.
std::vector<RuleDefinition> definitions(RuleList list);

struct CompiledRule {
    QRegularExpression expression;
    HighlightRole role;
    std::shared_ptr<const RuleScanner> scanner; // used instead of the expression when set
};

// The rules of a list compiled (rules that do not compile are left out). Built
// on first use; thread-safe.
const std::vector<CompiledRule>& compiled(RuleList list);

// The words joined with "|" between word boundaries ("\b(?:" + words + ")\b"), where a
// combining mark counts with the character it stands on; the words go in unescaped.
QString wordListPattern(const QStringList& words);

} // namespace SyntaxRules
