// Several rules are written in possessive or atomic forms so that long texts
// cannot exhaust the regular-expression engine. Each must match exactly what its
// plain form matches: checked here on every short string over the characters
// that matter to the pattern.
#include "Core/Syntax/SyntaxRules.h"

#include <QRegularExpressionMatchIterator>
#include <gtest/gtest.h>

namespace {

using SyntaxRules::RuleList;

QRegularExpression compile(const QString& pattern) {
    return QRegularExpression("(*ANY)" + pattern, QRegularExpression::UseUnicodePropertiesOption);
}

QList<std::pair<qsizetype, qsizetype>> matches(const QRegularExpression& expression, const QString& text) {
    QList<std::pair<qsizetype, qsizetype>> out;
    auto it = expression.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out.append({m.capturedStart(), m.capturedEnd()});
    }
    return out;
}

// Every string of up to maxLength characters drawn from the alphabet.
void forEveryString(const QString& alphabet, int maxLength,
                    const std::function<void(const QString&)>& visit) {
    QString text;
    std::function<void()> extend = [&] {
        visit(text);
        if (text.size() == maxLength)
            return;
        for (QChar c : alphabet) {
            text.append(c);
            extend();
            text.chop(1);
        }
    };
    extend();
}

struct FormCase {
    const char* name;
    RuleList list;
    int rule; // position in the list, from 0
    QString plain;
    QString alphabet;
    int maxLength;
};

} // namespace

TEST(SyntaxPatternForms, rewrittenRulesMatchExactlyWhatThePlainFormsMatch) {
    const FormCase cases[] = {
        {"number", RuleList::python, 5, R"(\b\d+\.?\d*\b)", QString::fromUtf8("1.a _\u0661"), 5},
        {"blockComment", RuleList::go, 1, R"(/\*[\s\S]*?\*/)", "/*a\n", 6},
        {"tripleDoubleQuoted", RuleList::python, 1, R"("""[\s\S]*?""")", "\"a\n", 7},
        {"tripleSingleQuoted", RuleList::python, 2, R"('''[\s\S]*?''')", "'a", 9},
        {"doubleQuoted", RuleList::python, 3, R"("(?:[^"\\]|\\.)*")", "\"\\a\n", 6},
        {"singleQuoted", RuleList::python, 4, R"('(?:[^'\\]|\\.)*')", "'\\a\r", 6},
        {"xmlComment", RuleList::xml, 0, R"(<!--[\s\S]*?-->)", "<!->", 7},
        {"markdownFence", RuleList::markdown, 6, R"(```[\s\S]*?```)", "`a", 9},
        {"rustRawString", RuleList::rust, 3, R"(r#"[\s\S]*?"#)", "r#\"", 7},
        {"swiftCall", RuleList::swift, 7, R"(\b([a-zA-Z_][a-zA-Z0-9_]*)\s*(?=\())", "a1( _", 5},
        {"javascriptCall", RuleList::javaScript, 7, R"(\b([a-zA-Z_$][a-zA-Z0-9_$]*)\s*(?=\())", "a1( $", 5},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto definitions = SyntaxRules::definitions(c.list);
        ASSERT_LT(c.rule, int(definitions.size()));
        const QRegularExpression ours = compile(definitions[std::size_t(c.rule)].pattern);
        const QRegularExpression plain = compile(c.plain);
        ASSERT_TRUE(ours.isValid());
        ASSERT_TRUE(plain.isValid());
        int differences = 0;
        forEveryString(c.alphabet, c.maxLength, [&](const QString& text) {
            if (differences < 3 && matches(ours, text) != matches(plain, text)) {
                ++differences;
                ADD_FAILURE() << "differs on \"" << qPrintable(text) << "\"";
            }
        });
    }
}

TEST(SyntaxPatternForms, wordListsAreWholeWordsInTheirOrder) {
    EXPECT_EQ(SyntaxRules::wordListPattern({"in", "int", "@main"}), R"(\b(?:in|int|@main)\b)");
    const QRegularExpression words = compile(SyntaxRules::wordListPattern({"in", "int", "@main"}));
    // "@main" is a word only after a word character, as "\b" stands before the "@".
    EXPECT_EQ(matches(words, "int in inner x@main @main"),
              (QList<std::pair<qsizetype, qsizetype>>{{0, 3}, {4, 6}, {14, 19}}));
}

TEST(SyntaxPatternForms, everyRuleCompiles) {
    for (int list = 0; list < SyntaxRules::ruleListCount; ++list) {
        const auto definitions = SyntaxRules::definitions(RuleList(list));
        EXPECT_EQ(SyntaxRules::compiled(RuleList(list)).size(), definitions.size()) << list;
    }
}
