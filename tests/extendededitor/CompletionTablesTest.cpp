/*
 * Tests the completion tables: the per-language keyword lists and the shared snippet table, how
 * suggestions rank them for a typed word, the relevance score behind that ranking, where the word
 * before the caret starts, and how snippet placeholders expand. Most checks compare against tables
 * written out in full, so any edit to a keyword or snippet fails here. Results are reduced to
 * short "text/k" or "text/S" strings so that a whole ranked list compares in one expression.
 */
#include "Core/Editor/Extended/CompletionTables.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

using Type = CompletionItem::CompletionType;

// Each item becomes its text plus "/S" for a snippet or "/k" for any other type, in the order
// given, so a ranked list compares as one QStringList.
QStringList described(const QList<CompletionItem>& items) {
    QStringList out;
    for (const CompletionItem& item : items)
        out << item.text + (item.type == Type::snippet ? QStringLiteral("/S") : QStringLiteral("/k"));
    return out;
}

// One row of the ranking table: the language, the typed word, and the described items expected in
// rank order.
struct SuggestionCase {
    const char* name;
    Language language;
    QString word;
    QStringList expected;
};

class Suggestions : public testing::TestWithParam<SuggestionCase> {};

TEST_P(Suggestions, rankedInOrder) {
    const SuggestionCase& c = GetParam();
    EXPECT_EQ(described(CompletionTables::suggestions(c.word, c.language)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Suggestions,
    testing::Values(
        SuggestionCase{"swift_f_keywordsBeforeSnippetsOnEqualScores",
                       Language::swift,
                       "f",
                       {"for/k", "for/S", "func/k", "func/S", "final/k", "false/k", "fixme/S",
                        "fallthrough/k", "fileprivate/k"}},
        SuggestionCase{"swift_gu_guardTwice", Language::swift, "gu", {"guard/k", "guard/S"}},
        SuggestionCase{"rust_Re_caseBlindMatchesByLength", Language::rust, "Re", {"ref/k", "return/k"}},
        SuggestionCase{"swift_atPub_atSignIsPartOfTheWord", Language::swift, "@Pub", {"@Published/k"}},
        SuggestionCase{
            "swift_s_switchBeforeStructInTableOrder", Language::swift, "sw", {"switch/k", "switch/S"}},
        SuggestionCase{"typescript_fo_snippetsOnly", Language::typescript, "fo", {"for/S"}},
        SuggestionCase{"plainText_pr_snippetsOnly", Language::plainText, "pr", {"print/S"}},
        SuggestionCase{"python_print_keywordThenSnippet", Language::python, "print", {"print/k", "print/S"}},
        SuggestionCase{"swift_noMatch", Language::swift, "zzz", {}}),
    [](const testing::TestParamInfo<SuggestionCase>& info) { return std::string(info.param.name); });

TEST(Suggestions, snippetOrderForEqualScoresFollowsTheTable) {
    // "s" in a language without keywords: both score 115 ("struct" and "switch" are 6 long).
    const QStringList got = described(CompletionTables::suggestions("s", Language::json));
    EXPECT_EQ(got, (QStringList{"switch/S", "struct/S"}));
}

// A limit of 3 cuts the Swift "f" ranking after its third entry, so the snippet for "func" is
// dropped while its keyword stays.
TEST(Suggestions, limitKeepsTheBestRanked) {
    const QList<CompletionItem> items = CompletionTables::suggestions("f", Language::swift, 3);
    EXPECT_EQ(described(items), (QStringList{"for/k", "for/S", "func/k"}));
}

// The values pin down the rule. An exact-case prefix scores 120 less one per extra unit: "for" in
// "for" is 120 and "gu" in "guard" is 117. A prefix that matches only without case scores lower:
// "Re" gives 69 for "ref" and 66 for "return". A non-prefix still scores above zero, and a word
// longer than the entry scores 0.
TEST(RelevanceScore, casesOfTheRule) {
    EXPECT_EQ(CompletionTables::relevanceScore("guard", "gu"), 117);
    EXPECT_EQ(CompletionTables::relevanceScore("ref", "Re"), 69);
    EXPECT_EQ(CompletionTables::relevanceScore("return", "Re"), 66);
    EXPECT_EQ(CompletionTables::relevanceScore("for", "for"), 120);
    EXPECT_EQ(CompletionTables::relevanceScore("abc", "x"), 18);
    EXPECT_EQ(CompletionTables::relevanceScore("a", QString(40, u'a')), 0);
}

// wordStart walks left from the caret over letters, digits, "_", "@" and combining marks. A "."
// stops it, so "console." gives the caret itself. Surrogates stop it too: the emoji between "ab"
// and "cd" takes two units, so from 6 the start is 4. With a lone high surrogate at 2, the walk
// from 5 stops at 3.
TEST(WordStart, walkStopsAtNonWordUnitsAndSurrogates) {
    EXPECT_EQ(CompletionTables::wordStart(u"let foo", 7, 100), 4);
    EXPECT_EQ(CompletionTables::wordStart(u"console.", 8, 100), 8);
    EXPECT_EQ(CompletionTables::wordStart(u"x @Pub", 6, 100), 2);
    EXPECT_EQ(CompletionTables::wordStart(u"a_b1", 4, 100), 0);
    EXPECT_EQ(CompletionTables::wordStart(u"\u00e9t\u0301e", 4, 100), 0); // letters and a combining mark
    const QString withEmoji = QString::fromUtf8("ab\xF0\x9F\x98\x80"
                                                "cd");
    EXPECT_EQ(CompletionTables::wordStart(withEmoji, int(withEmoji.size()), 100), 4);
    const QString loneHigh = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd");
    EXPECT_EQ(CompletionTables::wordStart(loneHigh, 5, 100), 3);
    EXPECT_EQ(CompletionTables::wordStart(u"", 0, 100), 0);
    EXPECT_EQ(CompletionTables::wordStart(u"abc", 99, 100), 0); // a caret past the end is clamped
}

// The third argument caps the word length: a word longer than the limit gives -1, while " abc"
// with limit 3 still gives 1.
TEST(WordStart, aWordLongerThanTheLimitIsNotWalked) {
    const QString word(1'000'000, u'a');
    EXPECT_EQ(CompletionTables::wordStart(word, int(word.size()), CompletionTables::longestEntry() + 1), -1);
    EXPECT_EQ(CompletionTables::wordStart(u" abc", 4, 3), 1); // exactly the limit still counts
    EXPECT_EQ(CompletionTables::wordStart(u"abcd", 4, 3), -1);
}

TEST(ExpandSnippet, placeholdersBecomeTheirDefaults) {
    // Looks a snippet up by trigger and returns an empty QString when no entry has it.
    const auto snippet = [](const QString& trigger) {
        for (const auto& [t, text] : CompletionTables::snippets()) {
            if (t == trigger)
                return text;
        }
        return QString();
    };
    EXPECT_EQ(CompletionTables::expandSnippet(snippet("func")), "func name(params) -> ReturnType {\n    \n}");
    EXPECT_EQ(CompletionTables::expandSnippet(snippet("print")), "print(\"\")");
    EXPECT_EQ(CompletionTables::expandSnippet(snippet("guard")), "guard condition else {\n    return\n}");
    // A placeholder with a default becomes that default and "${0}" becomes nothing, but a bare
    // numbered placeholder other than 0, such as "${7}", stays as written.
    EXPECT_EQ(CompletionTables::expandSnippet("a ${7} b ${12:x y} ${0}"), "a ${7} b x y ");
    EXPECT_EQ(CompletionTables::snippets().size(), 16);
}

// The tables as the design writes them out, word for word and in order.
TEST(CompletionTables, keywordListsAsTheyStand) {
    // Each list is written in the order keywords() must return it, since QStringList equality
    // checks order as well as content.
    const std::pair<Language, QStringList> tables[] = {
        {Language::swift, {"import",       "class",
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
                           "@StateObject", "@Environment"}},
        {Language::python,
         {"import",   "from",   "class",   "def",      "if",     "elif",   "else",  "for",   "while",
          "try",      "except", "finally", "with",     "as",     "return", "yield", "raise", "break",
          "continue", "pass",   "lambda",  "and",      "or",     "not",    "in",    "is",    "True",
          "False",    "None",   "global",  "nonlocal", "assert", "async",  "await", "print", "len",
          "range",    "str",    "int",     "float",    "list",   "dict",   "set",   "tuple"}},
        {Language::javascript,
         {"import",     "export",      "from",     "const",  "let",   "var",       "function",
          "class",      "if",          "else",     "switch", "case",  "default",   "for",
          "while",      "do",          "return",   "throw",  "try",   "catch",     "finally",
          "break",      "continue",    "new",      "this",   "super", "extends",   "static",
          "async",      "await",       "true",     "false",  "null",  "undefined", "typeof",
          "instanceof", "console.log", "document", "window", "fetch", "Promise"}},
        {Language::go,
         {"package",  "import", "func",   "var",   "const",   "type", "struct",      "interface",
          "if",       "else",   "switch", "case",  "default", "for",  "range",       "break",
          "continue", "return", "defer",  "go",    "select",  "chan", "map",         "make",
          "new",      "append", "true",   "false", "nil",     "iota", "fmt.Println", "fmt.Printf"}},
        {Language::rust,
         {"use",   "mod",      "pub",  "fn",   "let",   "mut",    "const",    "static",  "struct", "enum",
          "trait", "impl",     "if",   "else", "match", "loop",   "while",    "for",     "in",     "return",
          "break", "continue", "move", "ref",  "self",  "Self",   "super",    "true",    "false",  "Some",
          "None",  "Ok",       "Err",  "Box",  "Vec",   "String", "println!", "format!", "vec!",   "panic!"}},
    };
    for (const auto& [language, words] : tables) {
        SCOPED_TRACE(int(language));
        EXPECT_EQ(CompletionTables::keywords(language), words);
    }
    // These languages have no keywords, so their suggestions come from snippets alone.
    for (Language other : {Language::typescript, Language::plainText, Language::cpp, Language::sql})
        EXPECT_TRUE(CompletionTables::keywords(other).isEmpty());
    EXPECT_EQ(CompletionTables::longestEntry(), 15); // "@ObservedObject"
}

TEST(CompletionTables, snippetTableAsItStands) {
    const QMap<QString, QString> expected = {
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
    // Triggers are gathered into a map so that a repeated trigger fails here. The map comparison
    // ignores order, which the equal-score snippet test covers instead.
    QMap<QString, QString> snippets;
    for (const auto& [trigger, text] : CompletionTables::snippets()) {
        EXPECT_FALSE(snippets.contains(trigger)) << trigger.toStdString();
        snippets.insert(trigger, text);
    }
    EXPECT_EQ(snippets, expected);
}

} // namespace
