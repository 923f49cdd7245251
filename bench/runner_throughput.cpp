// Throughput and memory of the code runner with the Output tab.
//
// Speed: a program writes 50 MB to standard output, once piped into `cat > /dev/null` and
// once through CodeRunner into an observer that keeps the bounded copy the Output tab keeps
// (its blocks of lines).
// The first round counts (goal: at least half the speed of the pipe), the best of three is
// shown beside it.
//
// Memory: a program writes 500 MB through CodeRunner into a real Output view (offscreen),
// as when a program prints without end. Goal: the process ends less than 200 MiB above
// where it was before the run, because the runner and the view keep only the newest
// outputLimit characters.
#include "BenchSupport.h"
#include "Features/Runner/CodeRunner.h"
#include "Features/Runner/InterpreterTable.h"
#include "Services/GrowingText.h"
#include "Services/MemoryPolicy.h"
#include "Services/NotificationHub.h"
#include "Services/OutputBlocks.h"
#include "Views/BottomPanel/OutputView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

using bench::currentRssMiB;
using bench::peakRssMiB;

// Lines of ASCII with some Korean, so the decoder sees multi-byte characters split across reads.
const char* const generator = R"(import sys
line = ('0123456789 ' * 7 + '한국어 output\n').encode()
chunk = line * (1048576 // len(line))
out = sys.stdout.buffer
left = int(sys.argv[1]) if len(sys.argv) > 1 else 50000000
while left > 0:
    piece = chunk[:left]
    out.write(piece)
    left -= len(piece)
)";

// A script that writes `bytes` with the generator above.
QString writerScript(const QTemporaryDir& folder, qint64 bytes) {
    const QString path = folder.filePath(QStringLiteral("writer_%1.py").arg(bytes));
    QByteArray text(generator);
    text.replace("else 50000000", "else " + QByteArray::number(bytes));
    bench::writeFileOrExit(path, text);
    return path;
}

double pipedSeconds(const QString& python, const QString& script) {
    return bench::shellSeconds({"-c", R"("$1" -u "$2" | cat > /dev/null)", "sh", python, script});
}

// Seconds for one run through the runner, whose output goes to `observe`.
double runnerSeconds(CodeRunner& runner, const QString& script) {
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    runner.run(QUrl::fromLocalFile(script), [&](bool) { loop.quit(); });
    loop.exec();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MemoryPolicy::returnLargeBlocksToTheSystem(); // as the application does
    QApplication app(argc, argv);
    // The runner runs nothing in a folder others can write to; this one serves wherever the
    // bench's home is.
    const auto folder = bench::makePrivateFolder("bench");
    const QString python = InterpreterTable::findExecutable("python3");
    if (python.isEmpty()) {
        std::fprintf(stderr, "needs python3\n");
        return 1;
    }
    const qint64 speedBytes = bench::sized(50LL, 1LL) * 1000 * 1000;
    const qint64 memoryBytes = bench::sized(500LL, 5LL) * 1000 * 1000;
    const QString speedScript = writerScript(*folder, speedBytes);
    const QString memoryScript = writerScript(*folder, memoryBytes);

    // --- Speed ---
    const int rounds = bench::sized(3, 1);
    std::printf("speed: %.0f MB of program output, %d rounds\n", speedBytes / 1e6, rounds);
    double bestPiped = 1e9, bestRunner = 1e9, firstRunner = 0, firstPiped = 0;
    for (int i = 0; i < rounds; ++i) {
        CodeRunner runner;
        OutputBlocks kept; // what the Output tab keeps of the text
        QObject context;
        NotificationHub::shared().observe(NotificationName::codeOutput, &context,
                                          [&](const Notification& n) { kept.append(n.object.toString()); });
        const double piped = pipedSeconds(python, speedScript);
        const double through = runnerSeconds(runner, speedScript);
        if (kept.size() == 0) {
            std::fprintf(stderr, "the runner kept no output\n");
            return 1;
        }
        if (i == 0) {
            firstPiped = piped;
            firstRunner = through;
        }
        bestPiped = std::min(bestPiped, piped);
        bestRunner = std::min(bestRunner, through);
        std::printf(
            "  round %d: piped into cat %.3f s, through the runner %.3f s (%.1f Mi characters kept)\n", i + 1,
            piped, through, kept.size() / 1048576.0);
    }
    std::printf("  speed ratio runner / piped  : %.2f first round (goal >= 0.50), %.2f best\n",
                firstPiped / firstRunner, bestPiped / bestRunner);

    // --- Memory ---
    {
        OutputView view;
        view.resize(900, 280);
        view.show();
        QCoreApplication::processEvents();
        CodeRunner runner;
        const double rssBefore = currentRssMiB();
        const double piped = pipedSeconds(python, memoryScript);
        const double seconds = runnerSeconds(runner, memoryScript);
        QCoreApplication::processEvents();
        const double rssAfter = currentRssMiB();
        std::printf("memory: %.0f MB of program output through CodeRunner into an Output view\n",
                    memoryBytes / 1e6);
        std::printf("  piped into cat %.3f s, through the runner and view %.3f s (ratio %.2f)\n", piped,
                    seconds, piped / seconds);
        std::printf("  kept: runner %.1f Mi characters, view %.1f Mi characters on screen\n",
                    runner.output().size() / 1048576.0, view.shownCharacters() / 1048576.0);
        std::printf("  RSS before the run          : %7.1f MiB\n", rssBefore);
        std::printf("  RSS after the run           : %7.1f MiB (%.1f MiB above; goal < 200)\n", rssAfter,
                    rssAfter - rssBefore);
        std::printf("  peak RSS of the process     : %7.1f MiB\n", peakRssMiB());
    }
    return 0;
}
