#include "SyntaxRules.h"

#include "SyntaxWords.h"

#include <array>
#include <mutex>

namespace SyntaxRules {

namespace {

using R = HighlightRole;

// Shared patterns. Strings and multi-line constructs use possessive and atomic
// forms: each matches exactly what the plain lazy or backtracking form matches
// (the shortest run up to the first closing delimiter; a string that stops at an
// unescaped quote), but never stores a backtracking point per character, so a
// string of any length is matched instead of hitting the engine's limits.
const QString lineCommentSlashes = QStringLiteral(R"re(//.*$)re");
const QString lineCommentHash = QStringLiteral(R"re(#.*$)re");
// /\*[\s\S]*?\*/
const QString blockComment = QStringLiteral(R"re(/\*(?:[^*]++|\*(?!/))*+\*/)re");
// """[\s\S]*?"""
const QString tripleDoubleQuoted = QStringLiteral(R"re("""(?:[^"]++|"(?!""))*+""")re");
// '''[\s\S]*?'''
const QString tripleSingleQuoted = QStringLiteral(R"re('''(?:[^']++|'(?!''))*+''')re");
// "(?:[^"\\]|\\.)*"
const QString doubleQuoted = QStringLiteral(R"re("(?:[^"\\]++|\\.)*+")re");
// '(?:[^'\\]|\\.)*'
const QString singleQuoted = QStringLiteral(R"re('(?:[^'\\]++|\\.)*+')re");
const QString backtickQuoted = QStringLiteral(R"re(`[^`]*`)re");
// \b\d+\.?\d*\b, in a form that never backtracks. Before a digit (a word
// character) a word boundary is "no word character before". After the digits
// the plain form ends, by backtracking, at the first of: the second run of
// digits when no word character follows it; the dot when a word character
// follows the dot; the first run of digits when no word character follows it.
// A run of digits followed by a letter gives no match. Spelling out these three
// ends keeps a long run of digits from exhausting the engine's match limit,
// which would silently end the rule for the rest of the text.
const QString number = QStringLiteral(R"re((?<!\w)\d++(?:\.\d++(?!\w)|\.(?=\w)|(?!\w)))re");

// \b([start][start0-9]*)\s*(?=\(): a name before an opening parenthesis. Taking
// the name and the blanks whole changes no match (a shorter name would be
// followed by a name character, never by a blank or "("), and saves the engine
// from retrying every shorter name.
QString callBefore(const QString& startCharacters) {
    return QStringLiteral(R"re(\b[)re") + startCharacters + QStringLiteral(R"re(][)re") + startCharacters +
           QStringLiteral(R"re(0-9]*+\s*+(?=\())re");
}

std::vector<RuleDefinition> swiftRules() {
    return {
        {R::comment, lineCommentSlashes, true},
        {R::comment, blockComment},
        {R::string, tripleDoubleQuoted},
        {R::string, doubleQuoted},
        {R::number, number},
        {R::keyword, wordListPattern(SyntaxWords::swiftKeywords())},
        {R::type, wordListPattern(SyntaxWords::swiftTypes())},
        {R::function, callBefore(QStringLiteral("a-zA-Z_"))},
        {R::attribute, QStringLiteral(R"re(@[a-zA-Z_][a-zA-Z0-9_]*)re")},
    };
}

std::vector<RuleDefinition> pythonRules() {
    return {
        {R::comment, lineCommentHash, true},
        {R::string, tripleDoubleQuoted},
        {R::string, tripleSingleQuoted},
        {R::string, doubleQuoted},
        {R::string, singleQuoted},
        {R::number, number},
        {R::keyword, wordListPattern(SyntaxWords::pythonKeywords())},
        {R::function, wordListPattern(SyntaxWords::pythonBuiltIns())},
        {R::attribute, QStringLiteral(R"re(@[a-zA-Z_][a-zA-Z0-9_]*)re")},
        {R::function, QStringLiteral(R"re(\bdef\s+(?:[a-zA-Z_][a-zA-Z0-9_]*))re")},
        {R::type, QStringLiteral(R"re(\bclass\s+(?:[a-zA-Z_][a-zA-Z0-9_]*))re")},
    };
}

std::vector<RuleDefinition> javaScriptRules() {
    return {
        {R::comment, lineCommentSlashes, true},
        {R::comment, blockComment},
        {R::string, backtickQuoted},
        {R::string, doubleQuoted},
        {R::string, singleQuoted},
        {R::number, number},
        {R::keyword, wordListPattern(SyntaxWords::javascriptKeywords())},
        {R::function, callBefore(QStringLiteral("a-zA-Z_$"))},
        {R::operatorSymbol, QStringLiteral(R"re(=>)re")},
    };
}

std::vector<RuleDefinition> jsonRules() {
    return {
        {R::keyword, QStringLiteral(R"re("[^"]*"\s*(?=:))re")},
        {R::string, QStringLiteral(R"re(:\s*"[^"]*")re")},
        {R::number, QStringLiteral(R"re(:\s*-?\d+\.?\d*)re")},
        {R::keyword, QStringLiteral(R"re(:\s*(?:true|false|null)\b)re")},
    };
}

std::vector<RuleDefinition> xmlRules() {
    return {
        // <!--[\s\S]*?-->
        {R::comment, QStringLiteral(R"re(<!--(?:[^-]++|-(?!->))*+-->)re")},
        {R::keyword, QStringLiteral(R"re(</?[a-zA-Z][a-zA-Z0-9-]*)re")},
        {R::keyword, QStringLiteral(R"re(/?>)re")},
        {R::attribute, QStringLiteral(R"re(\b[a-zA-Z-]+(?==))re")},
        {R::string, QStringLiteral(R"re("[^"]*")re")},
        {R::string, QStringLiteral(R"re('[^']*')re")},
    };
}

std::vector<RuleDefinition> cssRules() {
    return {
        {R::comment, blockComment},
        {R::keyword, QStringLiteral(R"re([.#]?[a-zA-Z_-][a-zA-Z0-9_-]*\s*(?=\{))re")},
        {R::attribute, QStringLiteral(R"re([a-zA-Z-]+(?=\s*:))re")},
        {R::string, QStringLiteral(R"re(:\s*[^;{]+)re")},
        {R::number, QStringLiteral(R"re(\d+\.?\d*(?:px|em|rem|%|vh|vw)?)re")},
        {R::number, QStringLiteral(R"re(#[0-9a-fA-F]{3,8})re")},
    };
}

std::vector<RuleDefinition> markdownRules() {
    return {
        {R::keyword, QStringLiteral(R"re(^#{1,6}\s.*$)re"), true},
        {R::function, QStringLiteral(R"re(\*\*[^*]+\*\*)re")},
        {R::function, QStringLiteral(R"re(__[^_]+__)re")},
        {R::type, QStringLiteral(R"re(\*[^*]+\*)re")},
        {R::type, QStringLiteral(R"re(_[^_]+_)re")},
        {R::string, QStringLiteral(R"re(`[^`]+`)re")},
        // ```[\s\S]*?```
        {R::string, QStringLiteral(R"re(```(?:[^`]++|`(?!``))*+```)re")},
        {R::attribute, QStringLiteral(R"re(\[[^\]]+\]\([^)]+\))re")},
        {R::operatorSymbol, QStringLiteral(R"re(^\s*[-*+]\s)re"), true},
        {R::operatorSymbol, QStringLiteral(R"re(^\s*\d+\.\s)re"), true},
    };
}

std::vector<RuleDefinition> shellRules() {
    return {
        {R::comment, lineCommentHash, true},
        {R::string, doubleQuoted},
        {R::string, QStringLiteral(R"re('[^']*')re")},
        {R::variable, QStringLiteral(R"re(\$[a-zA-Z_][a-zA-Z0-9_]*)re")},
        {R::variable, QStringLiteral(R"re(\$\{[^}]+\})re")},
        {R::keyword, wordListPattern(SyntaxWords::shellWords())},
    };
}

std::vector<RuleDefinition> goRules() {
    return {
        {R::comment, lineCommentSlashes, true},
        {R::comment, blockComment},
        {R::string, doubleQuoted},
        {R::string, backtickQuoted},
        {R::number, number},
        {R::keyword, wordListPattern(SyntaxWords::goKeywords())},
        {R::type, wordListPattern(SyntaxWords::goTypes())},
        {R::function, QStringLiteral(R"re(\bfunc\s+(?:[a-zA-Z_][a-zA-Z0-9_]*))re")},
    };
}

std::vector<RuleDefinition> rustRules() {
    return {
        {R::comment, lineCommentSlashes, true},
        {R::comment, blockComment},
        {R::string, doubleQuoted},
        // r#"[\s\S]*?"#
        {R::string, QStringLiteral(R"re(r#"(?:[^"]++|"(?!#))*+"#)re")},
        {R::number, number},
        {R::keyword, wordListPattern(SyntaxWords::rustKeywords())},
        {R::type, wordListPattern(SyntaxWords::rustTypes())},
        {R::function, QStringLiteral(R"re([a-zA-Z_][a-zA-Z0-9_]*!)re")},
        {R::attribute, QStringLiteral(R"re('[a-zA-Z_][a-zA-Z0-9_]*)re")},
    };
}

std::vector<RuleDefinition> genericRules() {
    return {
        {R::string, doubleQuoted},
        {R::string, singleQuoted},
        {R::number, number},
    };
}

std::vector<CompiledRule> compile(const std::vector<RuleDefinition>& definitions) {
    std::vector<CompiledRule> rules;
    rules.reserve(definitions.size());
    for (const RuleDefinition& definition : definitions) {
        // Unicode-aware \d \s \w \b, and every line break known to . ^ $.
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (definition.anchorsMatchLines)
            options |= QRegularExpression::MultilineOption;
        QRegularExpression expression(QStringLiteral("(*ANY)") + definition.pattern, options);
        if (!expression.isValid())
            continue;
        expression.optimize();
        rules.push_back({std::move(expression), definition.role});
    }
    return rules;
}

} // namespace

RuleList ruleListFor(Language language) {
    switch (language) {
    case Language::swift:
        return RuleList::swift;
    case Language::python:
        return RuleList::python;
    case Language::javascript:
    case Language::typescript:
        return RuleList::javaScript;
    case Language::json:
        return RuleList::json;
    case Language::xml:
    case Language::html:
        return RuleList::xml;
    case Language::css:
        return RuleList::css;
    case Language::markdown:
        return RuleList::markdown;
    case Language::go:
        return RuleList::go;
    case Language::rust:
        return RuleList::rust;
    case Language::shell:
        return RuleList::shell;
    case Language::plainText:
    case Language::yaml:
    case Language::c:
    case Language::cpp:
    case Language::java:
    case Language::ruby:
    case Language::php:
    case Language::sql:
        return RuleList::generic;
    }
    return RuleList::generic;
}

std::vector<RuleDefinition> definitions(RuleList list) {
    switch (list) {
    case RuleList::swift:
        return swiftRules();
    case RuleList::python:
        return pythonRules();
    case RuleList::javaScript:
        return javaScriptRules();
    case RuleList::json:
        return jsonRules();
    case RuleList::xml:
        return xmlRules();
    case RuleList::css:
        return cssRules();
    case RuleList::markdown:
        return markdownRules();
    case RuleList::shell:
        return shellRules();
    case RuleList::go:
        return goRules();
    case RuleList::rust:
        return rustRules();
    case RuleList::generic:
        return genericRules();
    }
    return genericRules();
}

const std::vector<CompiledRule>& compiled(RuleList list) {
    static std::array<std::once_flag, ruleListCount> once;
    static std::array<std::vector<CompiledRule>, ruleListCount> lists;
    const auto index = static_cast<std::size_t>(list);
    std::call_once(once[index], [&] { lists[index] = compile(definitions(list)); });
    return lists[index];
}

QString wordListPattern(const QStringList& words) {
    return QStringLiteral("\\b(?:") + words.join(u'|') + QStringLiteral(")\\b");
}

} // namespace SyntaxRules
