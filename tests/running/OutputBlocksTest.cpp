// The Output tab's text store: exact text, rows at every line break (also when a break or a
// character is split between pieces), the newest part kept by dropping whole blocks, and the
// work an append costs bounded by the piece, never by what is already held.
#include "Services/OutputBlocks.h"
#include "QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList rowsOf(const OutputBlocks& blocks) {
    QStringList rows;
    for (qsizetype i = 0; i < blocks.rowCount(); ++i)
        rows << blocks.row(i);
    return rows;
}

QString joinedWithBreaks(const OutputBlocks& blocks) {
    QString all;
    for (qsizetype i = 0; i < blocks.rowCount(); ++i)
        all += blocks.rowWithBreak(i);
    return all;
}

TEST(OutputBlocks, rowsFollowEveryLineBreakWhateverThePieces) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QStringList pieces;
        QStringList rows;
    } cases[] = {
        {"nothing", {}, {}},
        {"one line without a break", {"abc"}, {"abc"}},
        {"a final break opens an empty row", {"a\nb\n"}, {"a", "b", ""}},
        {"CR LF is one break", {"a\r\nb"}, {"a", "b"}},
        {"CR LF split between pieces", {"a\r", "\nb"}, {"a", "b"}},
        {"lone CR and the other breaks",
         {QString::fromUtf8("a\rb\u2028c\u2029d\x0b"
                            "e")},
         {"a", "b", "c", "d", "e"}},
        {"two breaks, an empty row", {"a\n\nb"}, {"a", "", "b"}},
        {"a line in many pieces", {"ab", "c", "d\ne"}, {"abcd", "e"}},
        {"a pair split between pieces stays whole",
         {"x" + emoji.left(1), emoji.right(1) + "\n"},
         {"x" + emoji, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputBlocks blocks;
        QString all;
        for (const QString& piece : c.pieces) {
            blocks.append(piece);
            all += piece;
        }
        EXPECT_EQ(blocks.text(), all);
        EXPECT_EQ(rowsOf(blocks), c.rows);
        EXPECT_EQ(joinedWithBreaks(blocks), all);
    }
}

TEST(OutputBlocks, halfAPairWaitsForItsPartnerAndAloneBecomesAReplacement) {
    const QChar high(0xD83D), low(0xDE00), replacement(0xFFFD);
    struct Case {
        const char* name;
        QStringList pieces;
        QString text;
    } cases[] = {
        {"a pair in one piece", {QString("a") + high + low + "\n"}, QString("a") + high + low + "\n"},
        {"the first half ends the text: it waits", {QString("a") + high}, QString("a") + high},
        {"its partner comes next",
         {QString("a") + high, QString(low) + "b"},
         QString("a") + high + low + "b"},
        {"no partner comes", {QString("a") + high, "b\n"}, QString("a") + replacement + "b\n"},
        {"a second half alone", {QString("a") + low + "b"}, QString("a") + replacement + "b"},
        {"a first half alone", {QString("a") + high + "b"}, QString("a") + replacement + "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputBlocks blocks;
        for (const QString& piece : c.pieces)
            blocks.append(piece);
        EXPECT_EQ(blocks.text(), c.text);
        EXPECT_EQ(blocks.size(), c.text.size());
        EXPECT_EQ(joinedWithBreaks(blocks), c.text);
    }
}

// The text is kept as UTF-8: ASCII takes a byte a character, and text of three-byte characters
// is bounded by bytes too, so it never takes more memory than the same text as UTF-16.
TEST(OutputBlocks, keepsItsTextAsUtf8WithinBothBounds) {
    struct Case {
        const char* name;
        QString line;
        qsizetype limit;
        int bytesPerCharacter;
    } cases[] = {
        {"ASCII", "line of output ", 100000, 1},
        {"Korean", QString::fromUtf8("한국어 출력 "), 30000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputBlocks blocks(c.limit);
        QString last;
        for (int i = 0; i < 20000; ++i) {
            last = c.line + QString::number(i) + "\n";
            blocks.append(last);
            ASSERT_LE(blocks.size(), c.limit);
            ASSERT_LE(blocks.bytesHeld() + droppedOutputLine.size(), 2 * c.limit);
        }
        const QString kept = blocks.text();
        EXPECT_EQ(blocks.bytesHeld(), kept.mid(droppedOutputLine.size()).toUtf8().size());
        ASSERT_TRUE(kept.startsWith(droppedOutputLine + c.line));
        EXPECT_TRUE(kept.endsWith(last));
        if (c.bytesPerCharacter == 1)
            EXPECT_GT(blocks.size(), c.limit * 3 / 4); // the character limit decides
        else
            EXPECT_GT(blocks.bytesHeld(), c.limit * 3 / 2); // the byte bound decides
        EXPECT_EQ(joinedWithBreaks(blocks), kept);
    }
}

TEST(OutputBlocks, aVeryLongLineIsShownInPiecesButKeptWhole) {
    OutputBlocks blocks;
    // A pair at the place where a piece would end moves to the next piece whole.
    QString line = QString(OutputBlocks::maxRowLength - 1, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") +
                   QString(3 * OutputBlocks::maxRowLength, u'b');
    blocks.append(line + "\nend");
    EXPECT_EQ(blocks.text(), line + "\nend");
    ASSERT_GE(blocks.rowCount(), 5);
    for (qsizetype i = 0; i + 2 < blocks.rowCount(); ++i) {
        EXPECT_LE(blocks.row(i).size(), OutputBlocks::maxRowLength + 1);
        EXPECT_FALSE(blocks.row(i).back().isHighSurrogate());
    }
    EXPECT_EQ(blocks.row(blocks.rowCount() - 1), "end");
    EXPECT_EQ(joinedWithBreaks(blocks), blocks.text());
}

TEST(OutputBlocks, keepsTheNewestPartInWholeLinesByDroppingBlocks) {
    for (qsizetype limit : {200, 1000, 100000}) {
        SCOPED_TRACE(limit);
        OutputBlocks blocks(limit);
        QString all;
        for (int i = 0; i < 20000; ++i) {
            const QString piece = QString("line %1\n").arg(i, 5, 10, QChar('0'));
            blocks.append(piece);
            all += piece;
            ASSERT_LE(blocks.size(), limit);
        }
        const QString kept = blocks.text();
        EXPECT_TRUE(kept.startsWith(droppedOutputLine + "line ")) << kept.left(60).toStdString();
        EXPECT_EQ(kept.count(droppedOutputLine), 1);
        EXPECT_TRUE(all.endsWith(kept.mid(droppedOutputLine.size())));
        EXPECT_GT(kept.size(), limit / 2);
        EXPECT_EQ(blocks.row(0), droppedOutputLine.trimmed());
        EXPECT_EQ(blocks.row(blocks.rowCount() - 2), "line 19999");
        EXPECT_EQ(joinedWithBreaks(blocks), kept);
    }
}

TEST(OutputBlocks, everyCharacterIsCopiedOnceAndKeptTextNeverMoves) {
    OutputBlocks blocks(64 * 1024);
    const QString piece = QString(99, u'x') + "\n";
    qsizetype appended = 0;
    for (int i = 0; i < 10000; ++i) {
        const qsizetype before = blocks.charactersCopied();
        blocks.append(piece);
        appended += piece.size();
        // An append copies the piece and nothing else, however much is held.
        ASSERT_EQ(blocks.charactersCopied() - before, piece.size());
    }
    EXPECT_EQ(blocks.charactersCopied(), appended);
    EXPECT_GT(blocks.blocksDropped(), 0);
    EXPECT_LE(blocks.blockCount(), 32);
    // The memory of dropped blocks holds the new ones: the slabs taken stay as few as what
    // is kept needs, however long the output goes on.
    const qsizetype slabs = blocks.slabsAllocated();
    EXPECT_LE(slabs, 8);
    for (int i = 0; i < 10000; ++i)
        blocks.append(piece);
    EXPECT_EQ(blocks.slabsAllocated(), slabs);

    // A piece larger than what is kept: only its end is copied.
    const qsizetype before = blocks.charactersCopied();
    blocks.append(QString(1000000, u'y') + "\ntail\n");
    EXPECT_LE(blocks.charactersCopied() - before, 64 * 1024);
    EXPECT_TRUE(blocks.text().startsWith(droppedOutputLine));
    EXPECT_TRUE(blocks.text().endsWith("y\ntail\n"));
    EXPECT_LE(blocks.size(), 64 * 1024);

    blocks.clear();
    EXPECT_TRUE(blocks.isEmpty());
    EXPECT_EQ(blocks.rowCount(), 0);
    EXPECT_EQ(blocks.text(), "");
    // The next run starts in memory the last one had.
    const qsizetype taken = blocks.slabsAllocated();
    blocks.append(piece);
    EXPECT_EQ(blocks.slabsAllocated(), taken);
    EXPECT_EQ(blocks.text(), piece);
}

} // namespace
