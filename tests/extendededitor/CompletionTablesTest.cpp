#include "Core/Editor/Extended/CompletionTables.h"

#include <gtest/gtest.h>

namespace {

using Type = CompletionItem::CompletionType;

QStringList described(const QList<CompletionItem>& items) {
    QStringList out;
    for (const CompletionItem& item : items)
        out << item.text + (item.type == Type::snippet ? QStringLiteral("/S") : QStringLiteral("/k"));
    return out;
}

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

TEST(Suggestions, limitKeepsTheBestRanked) {
    const QList<CompletionItem> items = CompletionTables::suggestions("f", Language::swift, 3);
    EXPECT_EQ(described(items), (QStringList{"for/k", "for/S", "func/k"}));
}

TEST(RelevanceScore, casesOfTheRule) {
    EXPECT_EQ(CompletionTables::relevanceScore("guard", "gu"), 117);
    EXPECT_EQ(CompletionTables::relevanceScore("ref", "Re"), 69);
    EXPECT_EQ(CompletionTables::relevanceScore("return", "Re"), 66);
    EXPECT_EQ(CompletionTables::relevanceScore("for", "for"), 120);
    EXPECT_EQ(CompletionTables::relevanceScore("abc", "x"), 18);
    EXPECT_EQ(CompletionTables::relevanceScore("a", QString(40, u'a')), 0);
}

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

TEST(WordStart, aWordLongerThanTheLimitIsNotWalked) {
    const QString word(1'000'000, u'a');
    EXPECT_EQ(CompletionTables::wordStart(word, int(word.size()), CompletionTables::longestEntry() + 1), -1);
    EXPECT_EQ(CompletionTables::wordStart(u" abc", 4, 3), 1); // exactly the limit still counts
    EXPECT_EQ(CompletionTables::wordStart(u"abcd", 4, 3), -1);
}

TEST(ExpandSnippet, placeholdersBecomeTheirDefaults) {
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
    EXPECT_EQ(CompletionTables::expandSnippet("a ${7} b ${12:x y} ${0}"), "a ${7} b x y ");
    EXPECT_EQ(CompletionTables::snippets().size(), 16);
}

TEST(CompletionTables, keywordListsAsTheyStand) {
    EXPECT_EQ(CompletionTables::keywords(Language::swift).size(), 48);
    EXPECT_EQ(CompletionTables::keywords(Language::python).size(), 44);
    EXPECT_EQ(CompletionTables::keywords(Language::javascript).size(), 41);
    EXPECT_EQ(CompletionTables::keywords(Language::go).size(), 32);
    EXPECT_EQ(CompletionTables::keywords(Language::rust).size(), 40);
    EXPECT_TRUE(CompletionTables::keywords(Language::typescript).isEmpty());
    EXPECT_EQ(CompletionTables::longestEntry(), 15); // "@ObservedObject"
}

} // namespace
