// The highlighter paints window by window and, on long texts, searches each rule
// on its own thread. Whatever the text's length, its answer must equal the plain
// definition: every rule's matches over the whole text, painted in rule order.
#include "Core/Syntax/SyntaxColoring.h"
#include "Core/Syntax/SyntaxRules.h"

#include <QRandomGenerator>
#include <QRegularExpressionMatchIterator>
#include <QThread>
#include <gtest/gtest.h>

namespace {

HighlightSpans reference(const QString& text, Language language) {
    QList<HighlightRole> roles(text.size(), HighlightRole::text);
    for (const auto& rule : SyntaxRules::compiled(SyntaxRules::ruleListFor(language))) {
        auto it = rule.expression.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
                roles[i] = rule.role;
        }
    }
    HighlightSpans spans;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i + 1;
        while (j < text.size() && roles[j] == roles[i])
            ++j;
        if (roles[i] != HighlightRole::text)
            spans.append({i, j - i, roles[i]});
        i = j;
    }
    return spans;
}

// Code-like text built from pieces that open and close strings and comments,
// so that matches and runs cross every window edge.
QString mixedText(qsizetype length, quint32 seed) {
    const QStringList pieces{
        "def f(x):\n",
        "    return \"s\" + 'q'  # note\n",
        "/* block\ncomment */ ",
        "\"\"\"doc\nstring\"\"\"\n",
        "let x = 1.5; ",
        "`template ${y}`\n",
        "<a href=\"v\">",
        "{\"k\": true, \"n\": 2}\n",
        "$HOME ${PATH} ",
        "fn main() { println!(\"hi\"); }\n",
        "**bold** _it_ ",
        "# Heading\n- item\n",
        "'''",
        "\"",
        "/*",
        "\u00e9\u0661 ",
        QString(20'000, u'w') + "\n",
    };
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < length)
        text += pieces.at(random.bounded(int(pieces.size()) - 1)) +
                (random.bounded(200) == 0 ? pieces.last() : "");
    return text;
}

} // namespace

TEST(SyntaxColoring, longTextsColourExactlyAsTheRulesDefine) {
    // Every list, with the rules searched on the calling thread and on threads of their own.
    const QString text = mixedText(70'000, 1);
    for (Language language : {Language::swift, Language::python, Language::javascript, Language::json,
                              Language::xml, Language::css, Language::markdown, Language::shell, Language::go,
                              Language::rust, Language::plainText}) {
        const HighlightSpans expected = reference(text, language);
        EXPECT_EQ(SyntaxColoring::highlight(text, language), expected)
            << qPrintable(Languages::displayName(language));
        HighlightSpans threaded;
        SyntaxColoring::highlight(
            text, language,
            [&](const HighlightSpan* spans, qsizetype count) {
                for (qsizetype i = 0; i < count; ++i)
                    threaded.append(spans[i]);
            },
            SyntaxColoring::Threads::perRule);
        EXPECT_EQ(threaded, expected) << qPrintable(Languages::displayName(language));
    }
}

TEST(SyntaxColoring, runsHandedOutInPiecesJoinUpToTheWholeAnswer) {
    const QString text = "/*" + QString(200'000, u'c') + "*/ x = 1";
    qsizetype calls = 0;
    HighlightSpans streamed;
    SyntaxColoring::highlight(text, Language::go, [&](const HighlightSpan* spans, qsizetype count) {
        ++calls;
        for (qsizetype i = 0; i < count; ++i)
            streamed.append(spans[i]);
    });
    EXPECT_EQ(streamed, SyntaxColoring::highlight(text, Language::go));
    ASSERT_EQ(streamed.size(), 2); // one comment run across many windows, then the number
    EXPECT_EQ(streamed.first().length, 200'004);
    EXPECT_GE(calls, 1);
}

TEST(SyntaxColoring, callsOnSeveralThreadsAtOnceGetTheSameAnswer) {
    // The editor may colour on a worker while the main thread colours lines;
    // the compiled rules and the pool of workers are shared.
    const QString text = mixedText(40'000, 3);
    const HighlightSpans expected = reference(text, Language::python);
    QList<HighlightSpans> results(4);
    QList<QThread*> threads;
    for (qsizetype i = 0; i < results.size(); ++i) {
        threads << QThread::create([&, i] {
            SyntaxColoring::highlight(
                text, Language::python,
                [&](const HighlightSpan* spans, qsizetype count) {
                    for (qsizetype k = 0; k < count; ++k)
                        results[i].append(spans[k]);
                },
                i % 2 ? SyntaxColoring::Threads::perRule : SyntaxColoring::Threads::callerOnly);
        });
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    for (const HighlightSpans& result : results)
        EXPECT_EQ(result, expected);
}
