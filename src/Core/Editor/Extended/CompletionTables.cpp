/*
 * Supplies the fixed completion data and the string rules around it: badge letters and colours per
 * item type, keyword lists per language, one snippet table for every language, finding the word
 * before the caret, ranking matches and expanding a snippet to plain text. suggestions gathers
 * case-insensitive prefix matches from the keywords, then the snippets, and orders them by
 * relevanceScore. longestEntry bounds how far wordStart walks back. All tables are function-local
 * statics built once on first use.
 */
#include "CompletionTables.h"

#include "Style/SystemColors.h"

#include <QRegularExpression>
#include <algorithm>

QString CompletionItem::badgeLetter(CompletionType type) {
    switch (type) {
    case CompletionType::keyword:
        return QStringLiteral("k");
    case CompletionType::function:
        return QStringLiteral("f");
    case CompletionType::variable:
        return QStringLiteral("v");
    case CompletionType::type:
        return QStringLiteral("T");
    case CompletionType::snippet:
        return QStringLiteral("S");
    case CompletionType::property:
        return QStringLiteral("p");
    case CompletionType::method:
        return QStringLiteral("m");
    }
    // Reached only by a value outside the enum, which gets an empty letter.
    return {};
}

QColor CompletionItem::badgeColor(CompletionType type) {
    switch (type) {
    case CompletionType::keyword:
        return SystemColors::color(SystemColor::purple);
    case CompletionType::function:
        return SystemColors::color(SystemColor::blue);
    case CompletionType::variable:
        return SystemColors::color(SystemColor::orange);
    case CompletionType::type:
        return SystemColors::color(SystemColor::cyan);
    case CompletionType::snippet:
        return SystemColors::color(SystemColor::green);
    case CompletionType::property:
        return SystemColors::color(SystemColor::yellow);
    case CompletionType::method:
        return SystemColors::color(SystemColor::blue);
    }
    // A value outside the enum gets a default, invalid colour.
    return {};
}

namespace CompletionTables {

// A language without a table gets the empty list, so for it only snippets can match.
const QStringList& keywords(Language language) {
    static const QStringList none;
    static const QStringList swift{"import",       "class",
                                   "struct",       "enum",
                                   "protocol",     "extension",
                                   "func",         "var",
                                   "let",          "if",
                                   "else",         "guard",
                                   "switch",       "case",
                                   "default",      "for",
                                   "while",        "repeat",
                                   "return",       "throw",
                                   "try",          "catch",
                                   "do",           "break",
                                   "continue",     "fallthrough",
                                   "public",       "private",
                                   "internal",     "fileprivate",
                                   "open",         "static",
                                   "override",     "final",
                                   "lazy",         "weak",
                                   "unowned",      "self",
                                   "super",        "nil",
                                   "true",         "false",
                                   "@State",       "@Binding",
                                   "@Published",   "@ObservedObject",
                                   "@StateObject", "@Environment"};
    static const QStringList python{
        "import",   "from",   "class",   "def",      "if",     "elif",   "else",  "for",   "while",
        "try",      "except", "finally", "with",     "as",     "return", "yield", "raise", "break",
        "continue", "pass",   "lambda",  "and",      "or",     "not",    "in",    "is",    "True",
        "False",    "None",   "global",  "nonlocal", "assert", "async",  "await", "print", "len",
        "range",    "str",    "int",     "float",    "list",   "dict",   "set",   "tuple"};
    static const QStringList javascript{
        "import",     "export",      "from",     "const",  "let",   "var",       "function",
        "class",      "if",          "else",     "switch", "case",  "default",   "for",
        "while",      "do",          "return",   "throw",  "try",   "catch",     "finally",
        "break",      "continue",    "new",      "this",   "super", "extends",   "static",
        "async",      "await",       "true",     "false",  "null",  "undefined", "typeof",
        "instanceof", "console.log", "document", "window", "fetch", "Promise"};
    static const QStringList go{
        "package",  "import", "func",   "var",   "const",   "type", "struct",      "interface",
        "if",       "else",   "switch", "case",  "default", "for",  "range",       "break",
        "continue", "return", "defer",  "go",    "select",  "chan", "map",         "make",
        "new",      "append", "true",   "false", "nil",     "iota", "fmt.Println", "fmt.Printf"};
    static const QStringList rust{
        "use",   "mod",      "pub",  "fn",   "let",   "mut",    "const",    "static",  "struct", "enum",
        "trait", "impl",     "if",   "else", "match", "loop",   "while",    "for",     "in",     "return",
        "break", "continue", "move", "ref",  "self",  "Self",   "super",    "true",    "false",  "Some",
        "None",  "Ok",       "Err",  "Box",  "Vec",   "String", "println!", "format!", "vec!",   "panic!"};
    switch (language) {
    case Language::swift:
        return swift;
    case Language::python:
        return python;
    case Language::javascript:
        return javascript;
    case Language::go:
        return go;
    case Language::rust:
        return rust;
    default:
        return none;
    }
}

// Each pair is a trigger word and a body where ${n:default} marks a placeholder with its default
// text and ${0} the final spot; the table is offered for every language.
const QList<std::pair<QString, QString>>& snippets() {
    static const QList<std::pair<QString, QString>> table{
        {"func", "func ${1:name}(${2:params}) ${3:-> ReturnType} {\n    ${0}\n}"},
        {"if", "if ${1:condition} {\n    ${0}\n}"},
        {"guard", "guard ${1:condition} else {\n    ${0:return}\n}"},
        {"for", "for ${1:item} in ${2:collection} {\n    ${0}\n}"},
        {"while", "while ${1:condition} {\n    ${0}\n}"},
        {"switch", "switch ${1:value} {\ncase ${2:pattern}:\n    ${0}\ndefault:\n    break\n}"},
        {"class", "class ${1:Name} {\n    ${0}\n}"},
        {"struct", "struct ${1:Name} {\n    ${0}\n}"},
        {"enum", "enum ${1:Name} {\n    case ${0}\n}"},
        {"init", "init(${1:params}) {\n    ${0}\n}"},
        {"closure", "{ ${1:params} in\n    ${0}\n}"},
        {"try", "do {\n    try ${1:expression}\n} catch {\n    ${0}\n}"},
        {"print", "print(\"${0}\")"},
        {"mark", "// MARK: - ${0}"},
        {"todo", "// TODO: ${0}"},
        {"fixme", "// FIXME: ${0}"},
    };
    return table;
}

int longestEntry() {
    // Computed once over every language's keywords and every snippet trigger; with these tables
    // the longest is the 15-character @ObservedObject, so the manager walks back at most 16.
    static const int longest = [] {
        qsizetype n = 0;
        for (Language language : Languages::allCases()) {
            for (const QString& word : keywords(language))
                n = std::max(n, word.size());
        }
        for (const auto& [trigger, text] : snippets())
            n = std::max(n, trigger.size());
        return int(n);
    }();
    return longest;
}

int wordStart(QStringView text, int caret, int limit) {
    int start = std::clamp(caret, 0, int(text.size()));
    const int stop = std::max(0, start - limit);
    while (start > 0) {
        const QChar c = text[start - 1];
        // Letters, digits, combining marks, '_' and '@' belong to a word, so @State is one word;
        // any surrogate half ends the word, so characters outside the Basic Multilingual Plane
        // never join one.
        const bool inWord =
            !c.isSurrogate() && (c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'@');
        if (!inWord)
            return start;
        // A word character still found at the limit means the run is longer than limit: with limit
        // 2, abc before the caret gives -1 while a space followed by bc gives 1.
        if (start == stop)
            return -1;
        --start;
    }
    // The word runs to the start of the text; with caret 0 this is 0 and the word is empty.
    return start;
}

int relevanceScore(const QString& candidate, const QString& prefix) {
    int score = 0;
    // An exact-case prefix scores 100 and a case-insensitive one 50, plus up to 20 for closeness
    // in length: for the prefix tr, try scores 100 + 19 = 119, true 118 and True 50 + 18 = 68.
    if (candidate.startsWith(prefix))
        score = 100;
    else if (candidate.toLower().startsWith(prefix.toLower()))
        score = 50;
    return score + std::max(0, 20 - int(std::abs(candidate.size() - prefix.size())));
}

QList<CompletionItem> suggestions(const QString& word, Language language, int limit) {
    const QString lowered = word.toLower();
    QList<CompletionItem> items;
    for (const QString& keyword : keywords(language)) {
        if (keyword.toLower().startsWith(lowered))
            items.append({QUuid::createUuid(), keyword, CompletionItem::CompletionType::keyword,
                          QStringLiteral("Keyword"), std::nullopt});
    }
    // Snippets come after keywords, so a Swift trigger that is also a keyword, such as if or for,
    // appears twice, once of each type.
    for (const auto& [trigger, text] : snippets()) {
        if (trigger.toLower().startsWith(lowered))
            items.append({QUuid::createUuid(), trigger, CompletionItem::CompletionType::snippet,
                          QStringLiteral("Snippet"), text});
    }
    // The stable sort keeps the gathering order among equal scores, so the Swift if keyword,
    // scoring 120 like the if snippet, stays above it.
    std::stable_sort(items.begin(), items.end(), [&word](const CompletionItem& a, const CompletionItem& b) {
        return relevanceScore(a.text, word) > relevanceScore(b.text, word);
    });
    // Only the best limit items are kept; a negative limit empties the list.
    if (items.size() > limit)
        items.resize(std::max(0, limit));
    return items;
}

QString expandSnippet(const QString& snippet) {
    QString text = snippet;
    // ${0} has no default and is removed first; then each ${n:default} becomes its default, so for
    // ${1:item} in ${2:collection} turns into for item in collection. A placeholder without a
    // colon is left as written, and a default cannot contain a closing brace.
    text.remove(QStringLiteral("${0}"));
    static const QRegularExpression placeholder(QStringLiteral("\\$\\{\\d+:([^}]*)\\}"));
    return text.replace(placeholder, QStringLiteral("\\1"));
}

} // namespace CompletionTables
