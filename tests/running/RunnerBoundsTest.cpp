// What the code runner keeps of a program's output is bounded, and closing the editor ends
// the program with everything it started.
#include "Features/Runner/CodeRunner.h"
#include "QtPrinters.h"
#include "Services/GrowingText.h"
#include "Services/MemoryPolicy.h"
#include "Services/NotificationHub.h"
#include "Services/OutputBlocks.h"
#include "TestEnvironment.h"
#include "runner/RunnerTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace runnertest;

namespace {

bool processGone(int pid) {
    const QByteArray stat = kelvotest::readFile("/proc/" + QString::number(pid) + "/stat");
    return stat.isEmpty() || stat.contains(") Z ");
}

QUrl program(const QTemporaryDir& folder, const QString& name, const QByteArray& text) {
    const QString path = folder.filePath(name);
    EXPECT_TRUE(kelvotest::writeFile(path, text));
    return QUrl::fromLocalFile(path);
}

TEST(RunnerBounds, aProgramPrintingWithoutEndKeepsOnlyTheNewestOutput) {
    QTemporaryDir folder;
    CodeRunner runner;
    CompletionProbe done;
    // 20 MB on each stream, more than the runner keeps; the last line marks the end.
    runner.run(program(folder, "flood.sh",
                       "yes 0123456789 | head -c 19999991\necho END\n"
                       "yes abcdefghij | head -c 19999991 >&2\necho ERR-END >&2\n"),
               done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, true);
    const QString output = runner.output();
    const QString errors = runner.stderrBuffer();
    EXPECT_LE(output.size(), outputLimit);
    EXPECT_LE(errors.size(), outputLimit);
    EXPECT_GT(errors.size(), outputLimit / 4);
    EXPECT_TRUE(output.startsWith(droppedOutputLine));
    EXPECT_TRUE(errors.startsWith(droppedOutputLine + "abcdefghij\n")) << errors.left(60).toStdString();
    EXPECT_EQ(output.count(droppedOutputLine), 1);
    EXPECT_TRUE(output.endsWith("ERR-END\n\n\nProcess exited with code 0\n"));
    EXPECT_TRUE(errors.endsWith("abcdefghij\nERR-END\n"));
    // The transcript holds its ASCII as bytes: about half the memory of the same text in UTF-16.
    EXPECT_LE(runner.transcript().bytesReserved(), outputLimit + 2 * qsizetype(MemoryPolicy::hugePageSize));
}

TEST(RunnerBounds, appendingKeepsWholeLinesAndPairs) {
    struct Case {
        QString buffer;
        QString piece;
        qsizetype limit;
        QString expected;
    } cases[] = {
        {"aaaa\nbbbb\n", "cccc\n", 100, "aaaa\nbbbb\ncccc\n"},
        // Past the limit: cut down to half of it, at a line's start.
        {QString(80, u'a') + "\n" + QString(15, u'b') + "\n", "ccccc", 100,
         droppedOutputLine + QString(15, u'b') + "\n" + "ccccc"},
        // No line break near: a surrogate pair is never split.
        {QString(80, u'x') + QString::fromUtf16(u"\U0001F600") + QString(15, u'y'), "ccccc", 100,
         droppedOutputLine + QString(15, u'y') + "ccccc"},
        // A line break only at the very end keeps the line before it.
        {QString(10, u'a'), QString(200, u'z') + "end\n", 100, {}},
    };
    for (Case& c : cases) {
        QString buffer = c.buffer;
        const bool dropped = appendBounded(buffer, c.piece, c.limit);
        EXPECT_LE(buffer.size(), c.limit);
        EXPECT_EQ(dropped, buffer.startsWith(droppedOutputLine));
        if (!c.expected.isNull())
            EXPECT_EQ(buffer, c.expected);
        EXPECT_TRUE(buffer.endsWith(c.piece.right(20)));
        for (qsizetype i = 0; i < buffer.size(); ++i)
            EXPECT_FALSE(buffer[i].isLowSurrogate() && (i == 0 || !buffer[i - 1].isHighSurrogate()));
    }
}

// A program that prints fast: each read is decoded into the same memory, the transcript keeps
// the bytes as read (each copied once, none encoded again), and a receiver that keeps the
// pieces it was given keeps them intact.
TEST(RunnerBounds, readingReusesItsMemoryAndCopiesEachCharacterOnce) {
    QTemporaryDir folder;
    const QUrl file = program(folder, "fast.py",
                              "import sys\n"
                              "out = sys.stdout.buffer\n"
                              "for i in range(40):\n"
                              "    out.write(''.join('%07d 한국어 %s\\n' % (i * 1000 + k, 'x' * 80)\n"
                              "                      for k in range(1000)).encode())\n"
                              "    out.flush()\n");
    QString expected;
    for (int i = 0; i < 40000; ++i)
        expected += QStringLiteral("%1 한국어 %2\n").arg(i, 7, 10, QChar('0')).arg(QString(80, u'x'));
    expected += exitLine(0);

    struct Case {
        const char* name;
        bool receiverKeepsPieces;
    } cases[] = {{"the receiver copies each piece", false}, {"the receiver keeps the pieces", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeRunner runner;
        QObject context;
        OutputBlocks copied;
        QStringList kept;
        NotificationHub::shared().observe(NotificationName::codeOutput, &context, [&](const Notification& n) {
            const QString piece = n.object.toString();
            if (c.receiverKeepsPieces)
                kept << piece;
            else
                copied.append(piece);
        });
        CompletionProbe done;
        runner.run(file, done.completion());
        ASSERT_TRUE(done.wait());
        const QString received = c.receiverKeepsPieces ? kept.join(QString()) : copied.text();
        ASSERT_EQ(received.size(), expected.size());
        EXPECT_TRUE(received == expected);
        EXPECT_EQ(runner.output(), "Running fast.py...\n" + expected);

        const CodeRunner::ReadWork work = runner.readWork();
        EXPECT_GT(work.reads, 3);
        EXPECT_LE(work.pieces, work.reads + 1);
        // Once for the run, however many reads; a new one only for a piece someone kept.
        if (c.receiverKeepsPieces)
            EXPECT_LE(work.pieceBuffers, work.pieces + 1);
        else
            EXPECT_EQ(work.pieceBuffers, 1);
        EXPECT_EQ(work.transcriptBytes, runner.output().toUtf8().size());
        // Only the runner's own lines are encoded; the program's output is kept as it came.
        EXPECT_EQ(work.transcriptEncoded, QString("Running fast.py...\n").size() + exitLine(0).size());
    }
}

// The application calls terminate() as it closes: the program and what it started end at once.
TEST(RunnerBounds, terminateEndsTheProgramsWholeGroup) {
    QTemporaryDir folder;
    CodeRunner runner;
    OutputCollector collected;
    CompletionProbe done;
    runner.run(program(folder, "group.sh", "trap '' INT TERM\nsleep 600 &\necho $!\nwait\n"),
               done.completion());
    ASSERT_TRUE(waitUntil([&] { return !collected.pieces.isEmpty(); }));
    const int child = collected.pieces[0].trimmed().toInt();
    ASSERT_GT(child, 0);
    runner.terminate();
    EXPECT_TRUE(waitUntil([&] { return processGone(child); }));
    ASSERT_TRUE(done.wait());
    EXPECT_FALSE(runner.isRunning());
}

} // namespace
