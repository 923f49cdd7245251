// What the status bar counts: lines (CR LF is one break), user-perceived characters and
// words, and the line ending a file is shown with when it opens.
#include "Models/TextStatistics.h"
#include "Models/Document.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(TextStatistics, countsLinesCharactersAndWords) {
    struct Case {
        const char* name;
        QString text;
        qsizetype lines, characters, words;
    };
    const QString combining = QStringLiteral("e\u0301"); // é as e and a combining acute
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const Case cases[] = {
        {"empty", "", 1, 0, 0},
        {"allBlank", " \t ", 1, 3, 0},
        {"trailingLineFeed", "a\n", 2, 2, 1},
        {"crlfIsOneBreak", "hello\r\nworld", 2, 11, 2},
        {"loneCrAndLf", "a\rb\nc", 3, 5, 3},
        {"crThenCrlf", "a\r\r\nb", 3, 4, 2},
        {"everyBreakKind", QStringLiteral("a\u000Bb\u000Cc\u0085d\u2028e\u2029f"), 6, 11, 6},
        {"lineSeparatorSplitsWords", QStringLiteral("one\u2028two"), 2, 7, 2},
        {"combiningMarks", combining + " caf" + combining, 1, 6, 2},
        {"markOnASpaceStaysBlank", QStringLiteral("a \u0301b"), 1, 3, 2},
        {"emojiFamilyIsOneCharacter", family + " " + family, 1, 3, 2},
        {"flags", QStringLiteral("\U0001F1F0\U0001F1F7\U0001F1EF\U0001F1F5"), 1, 2, 1},
        {"noBreakSpaceSeparatesWords", QStringLiteral("a\u00A0b"), 1, 3, 2},
        {"ideographicSpace", QStringLiteral("\u65E5\u3000\u672C"), 1, 3, 2},
        {"zeroWidthSpaceIsNotBlank", QStringLiteral("a\u200Bb"), 1, 3, 1},
        {"hangulSyllableFromJamo", QStringLiteral("\u1100\u1161\u11A8"), 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextStatistics::lineCount(c.text), c.lines);
        EXPECT_EQ(TextStatistics::characterCount(c.text), c.characters);
        EXPECT_EQ(TextStatistics::wordCount(c.text), c.words);
        EXPECT_EQ(Document(c.text).wordCount(), c.words);
    }
}

TEST(TextStatistics, largeTextsCountRight) {
    // A 1,000,000-character line with a mark now and then, and 100,000 CR LF lines.
    QString line;
    for (int i = 0; i < 100000; ++i)
        line += (i % 1000 == 0) ? QStringLiteral("e\u0301 word ") : QStringLiteral("abc words ");
    EXPECT_EQ(TextStatistics::lineCount(line), 1);
    EXPECT_EQ(TextStatistics::characterCount(line), 100 * 7 + 99900 * 10);
    EXPECT_EQ(TextStatistics::wordCount(line), 200000);

    const QString lines = QStringLiteral("x y\r\n").repeated(100000);
    EXPECT_EQ(TextStatistics::lineCount(lines), 100001);
    EXPECT_EQ(TextStatistics::characterCount(lines), 100000 * 4);
    EXPECT_EQ(TextStatistics::wordCount(lines), 200000);
}

TEST(TextStatistics, everyBreakCountsWhereverItStandsInALongText) {
    // Plain text with a line feed every 20 units (passed over in runs), and one more break of
    // each kind put at every place in turn: at a run's start, in it, at its end, and a CR LF
    // pair split across two runs. Characters that are no breaks (tab, NUL, U+0084, U+2027,
    // U+FDD0) must not count.
    const QString kinds[] = {"\n", "\r\n", "\r", "\u000B", "\u000C", "\u0085", "\u2028", "\u2029"};
    QString base;
    for (int i = 0; i < 160; ++i)
        base += i % 20 == 19 ? QChar(u'\n') : QChar(i % 7 == 0 ? u'\t' : u'a');
    const qsizetype baseBreaks = base.count(u'\n');
    for (const QString& kind : kinds) {
        for (qsizetype at = 0; at <= 100; ++at) {
            QString text = base;
            text.insert(at, kind);
            SCOPED_TRACE(testing::Message()
                         << "break " << kind.toUtf8().toHex().toStdString() << " at " << at);
            // A CR put just before a line feed of the text joins it into one break.
            const bool joins = kind == "\r" && text.mid(at + 1, 1) == "\n";
            EXPECT_EQ(TextStatistics::lineCount(text), baseBreaks + (joins ? 0 : 1) + 1);
        }
    }
    for (const QString& noBreak : {QStringLiteral("\t"), QString(QChar(u'\0')), QStringLiteral("\u0084"),
                                   QStringLiteral("\u2027"), QStringLiteral("\uFDD0")}) {
        for (qsizetype at = 0; at <= 100; at += 3) {
            QString text = base;
            text.insert(at, noBreak);
            EXPECT_EQ(TextStatistics::lineCount(text), baseBreaks + 1) << at;
        }
    }
}

TEST(TextStatistics, firstLineEndingOfAnOpenedFile) {
    struct Case {
        const char* name;
        QString text;
        std::optional<LineEnding> ending;
    };
    const Case cases[] = {
        {"none", "one line", std::nullopt},
        {"lf", "a\nb\r\n", LineEnding::lf},
        {"crlf", "a\r\nb\n", LineEnding::crlf},
        {"cr", "a\rb\r\n", LineEnding::cr},
        {"crAtTheEnd", "a\r", LineEnding::cr},
        {"lineSeparatorFirst", QStringLiteral("a\u2028b\r\n"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextStatistics::firstLineEnding(c.text), c.ending);
    }
}
