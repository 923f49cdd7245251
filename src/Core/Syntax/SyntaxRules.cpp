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
// Word boundaries as a reader sees characters: a combining mark (or a zero-width joiner)
// belongs to the character before it, as in "e" + U+0301. No boundary falls just before such a
// mark, and looking back for the previous character passes over the marks on it (up to three;
// the engine looks back a fixed distance).
const QString joiningMark = QStringLiteral(R"re(\p{M}\x{200C}\x{200D})re");
// The character before, marks passed over, is a word character, or is not.
const QString afterWordCharacter =
    QStringLiteral(R"re((?<=\w|\w[%1]|\w[%1]{2}|\w[%1]{3}))re").arg(joiningMark);
const QString notAfterWordCharacter =
    QStringLiteral(R"re((?<!\w|\w[%1]|\w[%1]{2}|\w[%1]{3}))re").arg(joiningMark);
// "\b" right after a word character: what follows is neither a word character nor a mark on it.
const QString endOfWord = QStringLiteral(R"re((?![\w%1]))re").arg(joiningMark);

// "\b" right before the first character of a match, when that character is one of
// `firstCharacters` (a character class's inside): before a word character it is a boundary
// when no word character stands before; before any other character, when one does.
QString boundaryBefore(const QString& wordFirsts, const QString& otherFirsts = {}) {
    if (otherFirsts.isEmpty())
        return notAfterWordCharacter;
    return QStringLiteral("(?:%1(?=[%2])|%3(?=[%4]))")
        .arg(notAfterWordCharacter, wordFirsts, afterWordCharacter, otherFirsts);
}

// \b\d+\.?\d*\b, in a form that never backtracks. Before a digit (a word
// character) a word boundary is "no word character before". After the digits
// the plain form ends, by backtracking, at the first of: the second run of
// digits when no word character follows it; the dot when a word character
// follows the dot; the first run of digits when no word character follows it.
// A run of digits followed by a letter gives no match. Spelling out these three
// ends keeps a long run of digits from exhausting the engine's match limit,
// which would silently end the rule for the rest of the text.
const QString number =
    notAfterWordCharacter + QStringLiteral(R"re(\d++(?:\.\d++%1|\.(?=\w)|%1))re").arg(endOfWord);

// \b([start][start0-9]*)\s*(?=\(): a name before an opening parenthesis. Taking
// the name and the blanks whole changes no match (a shorter name would be
// followed by a name character, never by a blank or "("), and saves the engine
// from retrying every shorter name.
// A rule for a list of words between word boundaries, scanned rather than matched where
// every word is made of word characters.
RuleDefinition wordListRule(HighlightRole role, const QStringList& words) {
    return {role, wordListPattern(words), false, RuleScanner::forWords(words)};
}

// Line comments and quoted strings, scanned rather than matched.
RuleDefinition hashComment() {
    return {R::comment, lineCommentHash, true, RuleScanner::forLineComment(QStringLiteral("#"))};
}

RuleDefinition slashesComment() {
    return {R::comment, lineCommentSlashes, true, RuleScanner::forLineComment(QStringLiteral("//"))};
}

RuleDefinition quotedString(char16_t quote) {
    return {R::string, quote == u'"' ? doubleQuoted : singleQuoted, false,
            RuleScanner::forQuoted(QChar(quote))};
}

QString callBefore(const QString& wordFirsts, const QString& otherFirsts = {}) {
    const QString startCharacters = wordFirsts + otherFirsts;
    return boundaryBefore(wordFirsts, otherFirsts) + QStringLiteral(R"re([)re") + startCharacters +
           QStringLiteral(R"re(][)re") + startCharacters + QStringLiteral(R"re(0-9]*+\s*+(?=\())re");
}

std::vector<RuleDefinition> swiftRules() {
    return {
        slashesComment(),
        {R::comment, blockComment},
        {R::string, tripleDoubleQuoted},
        quotedString(u'"'),
        {R::number, number, false, RuleScanner::forNumbers()},
        wordListRule(R::keyword, SyntaxWords::swiftKeywords()),
        wordListRule(R::type, SyntaxWords::swiftTypes()),
        {R::function, callBefore(QStringLiteral("a-zA-Z_"))},
        {R::attribute, QStringLiteral(R"re(@[a-zA-Z_][a-zA-Z0-9_]*)re")},
    };
}

std::vector<RuleDefinition> pythonRules() {
    return {
        hashComment(),
        {R::string, tripleDoubleQuoted},
        {R::string, tripleSingleQuoted},
        quotedString(u'"'),
        quotedString(u'\''),
        {R::number, number, false, RuleScanner::forNumbers()},
        wordListRule(R::keyword, SyntaxWords::pythonKeywords()),
        wordListRule(R::function, SyntaxWords::pythonBuiltIns()),
        {R::attribute, QStringLiteral(R"re(@[a-zA-Z_][a-zA-Z0-9_]*)re")},
        {R::function, notAfterWordCharacter + QStringLiteral(R"re(def\s+(?:[a-zA-Z_][a-zA-Z0-9_]*))re")},
        {R::type, notAfterWordCharacter + QStringLiteral(R"re(class\s+(?:[a-zA-Z_][a-zA-Z0-9_]*))re")},
    };
}

std::vector<RuleDefinition> javaScriptRules() {
    return {
        slashesComment(),
        {R::comment, blockComment},
        {R::string, backtickQuoted},
        quotedString(u'"'),
        quotedString(u'\''),
        {R::number, number, false, RuleScanner::forNumbers()},
        wordListRule(R::keyword, SyntaxWords::javascriptKeywords()),
        {R::function, callBefore(QStringLiteral("a-zA-Z_"), QStringLiteral("$"))},
        {R::operatorSymbol, QStringLiteral(R"re(=>)re")},
    };
}

std::vector<RuleDefinition> jsonRules() {
    return {
        {R::keyword, QStringLiteral(R"re("[^"]*"\s*(?=:))re")},
        {R::string, QStringLiteral(R"re(:\s*"[^"]*")re")},
        {R::number, QStringLiteral(R"re(:\s*-?\d+\.?\d*)re")},
        {R::keyword, QStringLiteral(R"re(:\s*(?:true|false|null))re") + endOfWord},
    };
}

std::vector<RuleDefinition> xmlRules() {
    return {
        // <!--[\s\S]*?-->
        {R::comment, QStringLiteral(R"re(<!--(?:[^-]++|-(?!->))*+-->)re")},
        {R::keyword, QStringLiteral(R"re(</?[a-zA-Z][a-zA-Z0-9-]*)re")},
        {R::keyword, QStringLiteral(R"re(/?>)re")},
        {R::attribute, boundaryBefore(QStringLiteral("a-zA-Z"), QStringLiteral("-")) +
                           QStringLiteral(R"re([a-zA-Z-]+(?==))re")},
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
        hashComment(),
        quotedString(u'"'),
        {R::string, QStringLiteral(R"re('[^']*')re")},
        {R::variable, QStringLiteral(R"re(\$[a-zA-Z_][a-zA-Z0-9_]*)re")},
        {R::variable, QStringLiteral(R"re(\$\{[^}]+\})re")},
        wordListRule(R::keyword, SyntaxWords::shellWords()),
    };
}

std::vector<RuleDefinition> goRules() {
    return {
        slashesComment(),
        {R::comment, blockComment},
        quotedString(u'"'),
        {R::string, backtickQuoted},
        {R::number, number, false, RuleScanner::forNumbers()},
        wordListRule(R::keyword, SyntaxWords::goKeywords()),
        wordListRule(R::type, SyntaxWords::goTypes()),
        {R::function, notAfterWordCharacter + QStringLiteral(R"re(func\s+(?:[a-zA-Z_][a-zA-Z0-9_]*))re")},
    };
}

std::vector<RuleDefinition> rustRules() {
    return {
        slashesComment(),
        {R::comment, blockComment},
        quotedString(u'"'),
        // r#"[\s\S]*?"#
        {R::string, QStringLiteral(R"re(r#"(?:[^"]++|"(?!#))*+"#)re")},
        {R::number, number, false, RuleScanner::forNumbers()},
        wordListRule(R::keyword, SyntaxWords::rustKeywords()),
        wordListRule(R::type, SyntaxWords::rustTypes()),
        {R::function, QStringLiteral(R"re([a-zA-Z_][a-zA-Z0-9_]*!)re")},
        {R::attribute, QStringLiteral(R"re('[a-zA-Z_][a-zA-Z0-9_]*)re")},
    };
}

std::vector<RuleDefinition> genericRules() {
    return {
        quotedString(u'"'),
        quotedString(u'\''),
        {R::number, number, false, RuleScanner::forNumbers()},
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
        rules.push_back({std::move(expression), definition.role, definition.scanner});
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
    // Words that start with a word character want none before them; the others ("@main")
    // want one. Every listed word ends with a word character. The two groups never start with
    // the same character, so splitting them keeps which word wins at each place.
    QStringList wordStarts, otherStarts;
    for (const QString& word : words) {
        const bool word0 = !word.isEmpty() && (word.front().isLetterOrNumber() || word.front() == u'_');
        (word0 ? wordStarts : otherStarts).append(word);
    }
    QStringList groups;
    if (!wordStarts.isEmpty())
        groups.append(notAfterWordCharacter + QStringLiteral("(?:") + wordStarts.join(u'|') + u')');
    if (!otherStarts.isEmpty())
        groups.append(afterWordCharacter + QStringLiteral("(?:") + otherStarts.join(u'|') + u')');
    return QStringLiteral("(?:") + groups.join(u'|') + u')' + endOfWord;
}

} // namespace SyntaxRules
