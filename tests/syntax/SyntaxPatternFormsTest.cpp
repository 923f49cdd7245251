// Several rules are written in possessive or atomic forms so that long texts
// cannot exhaust the regular-expression engine. Each must match exactly what its
// plain form matches: checked here on every short string over the characters
// that matter to the pattern.
#include "Core/Syntax/SyntaxRules.h"

#include <QRandomGenerator>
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

// A combining mark belongs to the character it stands on: a digit with an accent is not a digit
// as a reader sees it, and a word with a mark on its last letter is not the listed word.
TEST(SyntaxPatternForms, combiningMarksStayWithTheirCharacter) {
    using Spans = QList<std::pair<qsizetype, qsizetype>>;
    const auto rule = [](RuleList list, int index) {
        return compile(SyntaxRules::definitions(list)[std::size_t(index)].pattern);
    };
    const QRegularExpression number = rule(RuleList::python, 5);
    const QRegularExpression keywords = rule(RuleList::python, 6);
    const QRegularExpression call = rule(RuleList::javaScript, 7);
    const QRegularExpression attribute = rule(RuleList::xml, 3);
    const struct {
        const char* name;
        const QRegularExpression& expression;
        QString text;
        Spans expected;
    } cases[] = {
        {"digitWithMark", number, QString::fromUtf8("1\u0301 2"), {{3, 4}}},
        {"markAfterDigits", number, QString::fromUtf8("12\u0301"), {}},
        {"markAfterDot", number, QString::fromUtf8("1.\u0301"), {{0, 1}}},
        {"markOnLetterBefore", number, QString::fromUtf8("e\u03011 1"), {{4, 5}}},
        {"markOnSpaceBefore", number, QString::fromUtf8(" \u03011"), {{2, 3}}},
        {"twoMarksOnLetter", number, QString::fromUtf8("a\u0301\u03082"), {}},
        {"keywordWithMark", keywords, QString::fromUtf8("if\u0301 if"), {{4, 6}}},
        {"keywordAfterMarkedLetter", keywords, QString::fromUtf8("e\u0301if in"), {{5, 7}}},
        {"joinerEndsNoWord", keywords, QString::fromUtf8("in\u200D in"), {{4, 6}}},
        {"callAfterMark", call, QString::fromUtf8("e\u0301f(x) g("), {{7, 8}}},
        {"dollarCallAfterMark", call, QString::fromUtf8("e\u0301$f("), {{2, 4}}},
        {"attributeAfterMark", attribute, QString::fromUtf8("e\u0301-a=1 b=2"), {{2, 4}, {7, 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matches(c.expression, c.text), c.expected);
    }
}

// Word lists and numbers are scanned rather than matched: on texts full of what the
// boundaries care about (digits, dots, marks, joiners, letters outside the first plane,
// digits of other scripts, listed words and their neighbours) the scan finds exactly what the
// pattern finds.
TEST(SyntaxPatternForms, scannedRulesFindExactlyWhatTheirPatternsFind) {
    const QStringList pieces{
        "in", "int", "if", "True", "print", "0", "12", ".", "_", " ", "(", "\u0301", "\u0308", "\u200D",
        "\u200C", "\u00e9", "\u0661", "x", "-", "\U0001D400", "\U0001D7CE", "\U0001F600", "\n", "@",
        // What comments and strings turn on: quotes, escapes, markers and
        // every line break.
        "\"", "'", "\\", "\\\"", "#", "/", "//", "\r", "\r\n", "\u2028", "\u0085", "\f", "\v"};
    QRandomGenerator random(7);
    int scannedRules = 0;
    for (int list = 0; list < SyntaxRules::ruleListCount; ++list) {
        for (const auto& rule : SyntaxRules::compiled(RuleList(list))) {
            if (!rule.scanner)
                continue;
            ++scannedRules;
            for (int round = 0; round < 400; ++round) {
                QString text;
                const int count = random.bounded(1, 14);
                for (int i = 0; i < count; ++i)
                    text += pieces.at(random.bounded(int(pieces.size())));
                QList<std::pair<qsizetype, qsizetype>> scanned;
                RuleScanner::Range range{};
                for (qsizetype from = 0; rule.scanner->next(text, from, range); from = range.end)
                    scanned.append({range.start, range.end});
                const auto expected = matches(rule.expression, text);
                ASSERT_EQ(scanned, expected) << "list " << list << " on \"" << qPrintable(text) << "\"";
            }
        }
    }
    EXPECT_GT(scannedRules, 0);
}
