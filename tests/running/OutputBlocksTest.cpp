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
