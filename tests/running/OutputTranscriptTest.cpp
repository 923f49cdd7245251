// The runner's transcript kept as UTF-8: exact text whichever way it came in, the newest part
// kept in whole lines within both bounds, and the work and memory it takes: each byte copied
// once, nothing encoded that came as UTF-8, about one byte per character of ASCII.
#include "Services/OutputTranscript.h"
#include "QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString readWhole(const OutputTranscript& transcript) {
    QString all;
    transcript.read([&](QStringView piece) { all += piece; });
    return all;
}

TEST(OutputTranscript, givesBackTheTextExactlyAsItCameIn) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QStringList texts; // appended as text
        QStringList utf8;  // appended as bytes, after the texts
    } cases[] = {
        {"nothing", {}, {}},
        {"text", {"Running a.py...\n"}, {}},
        {"bytes", {}, {QString::fromUtf8("한국어 output\n"), "plain\n"}},
        {"text then bytes then text", {"[ERROR] "}, {"x" + emoji + "y", QString(QChar(0xFEFF)) + "bom"}},
        {"a replacement character and a line break of each kind",
         {QString(QChar(0xFFFD)) + "\r\n\u0085\u2028\u2029\v\f\r"},
         {"a\rb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputTranscript transcript;
        QString all;
        for (const QString& text : c.texts) {
            transcript.append(text);
            all += text;
        }
        for (const QString& text : c.utf8) {
            transcript.appendUtf8(text.toUtf8(), text.size());
            all += text;
        }
        EXPECT_EQ(transcript.text(), all);
        EXPECT_EQ(readWhole(transcript), all);
        EXPECT_EQ(transcript.size(), all.size());
        EXPECT_EQ(transcript.isEmpty(), all.isEmpty());
    }
}

// Small limits make small blocks, so pieces fall across blocks and the front is cut often.
TEST(OutputTranscript, keepsTheNewestPartInWholeLinesWithinItsBounds) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QString line;
        qsizetype limit;
    } cases[] = {
        {"ASCII lines", "line of output\n", 1000},
        {"CR LF lines", "windows line\r\n", 1000},
        {"lines of three-byte characters: the byte bound holds", QString::fromUtf8("한국어한국어\n"), 900},
        {"pairs across blocks", emoji + emoji + "ab" + emoji + "\n", 700},
        {"one long line, no break near the cut", QString(5000, u'z'), 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputTranscript transcript(c.limit);
        QString all;
        for (int i = 0; i < 400; ++i) {
            const QString line = QString::number(i) + c.line;
            // Half the lines come in as text, half as the bytes read; some in two parts.
            if (i % 2 == 0) {
                transcript.append(line);
            } else {
                const QString first = line.left(3);
                transcript.appendUtf8(first.toUtf8(), first.size());
                transcript.appendUtf8(line.mid(3).toUtf8(), line.size() - 3);
            }
            all += line;
            ASSERT_LE(transcript.size(), c.limit);
            ASSERT_LE(transcript.text().toUtf8().size(), 2 * c.limit);
        }
        const QString kept = transcript.text();
        EXPECT_EQ(readWhole(transcript), kept);
        EXPECT_EQ(transcript.size(), kept.size());
        ASSERT_TRUE(kept.startsWith(droppedOutputLine));
        const QString rest = kept.mid(droppedOutputLine.size());
        EXPECT_TRUE(all.endsWith(rest));
        EXPECT_GT(kept.size(), c.limit / 3);
        EXPECT_FALSE(rest.front().isLowSurrogate());
        if (c.line.endsWith('\n'))
            EXPECT_TRUE(all.contains("\n" + rest.left(20)))
                << "a line cut in the middle: " << rest.left(20).toStdString();
    }
}

TEST(OutputTranscript, copiesEachByteOnceAndReusesItsMemory) {
    OutputTranscript transcript(64 * 1024);
    const QByteArray line = QByteArray(99, 'x') + "\n";
    qsizetype appended = 0;
    for (int i = 0; i < 5000; ++i) {
        transcript.appendUtf8(line, line.size());
        appended += line.size();
    }
    // The bytes as they came: copied once, nothing encoded.
    EXPECT_EQ(transcript.bytesCopied(), appended);
    EXPECT_EQ(transcript.charactersEncoded(), 0);
    // About one byte per character: half of what the same text takes as UTF-16.
    EXPECT_LE(transcript.bytesReserved(), 64 * 1024 + 2 * 8 * 1024);
    // Blocks dropped from the front hold the new ones: no new memory however long it goes on.
    const qsizetype blocks = transcript.blocksAllocated();
    for (int i = 0; i < 5000; ++i)
        transcript.appendUtf8(line, line.size());
    EXPECT_EQ(transcript.blocksAllocated(), blocks);

    // A new run starts in memory the last one had.
    transcript.clear();
    EXPECT_TRUE(transcript.isEmpty());
    EXPECT_EQ(transcript.text(), "");
    transcript.append(u"Running again...\n");
    EXPECT_EQ(transcript.blocksAllocated(), blocks);
    EXPECT_EQ(transcript.charactersEncoded(), QString("Running again...\n").size());
}

} // namespace
