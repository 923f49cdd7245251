// Throughput of the code runner: a program writes 50 MB to standard output, once piped
// into `cat > /dev/null` and once through CodeRunner into an observer that keeps every
// piece, as the Output tab does. Prints the speeds, their ratio and the peak memory.
//
// Keeping 50 MB of output means writing about 200 MB of text (the runner's transcript and
// the observer's copy, both UTF-16) into memory the process has not touched before, which
// `cat > /dev/null` never does. On machines where a first touch of a page is slow, that
// cost dominates, so the program also measures it ("first-touch floor") and repeats the
// whole measurement in a child whose allocator keeps freed memory for reuse
// (GLIBC_TUNABLES), which shows the runner's own cost once pages are warm.
#include "Features/Runner/CodeRunner.h"
#include "Features/Runner/InterpreterTable.h"
#include "Services/AppPaths.h"
#include "Services/GrowingText.h"
#include "Services/NotificationHub.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>

namespace {

constexpr qint64 totalBytes = 50LL * 1024 * 1024;

// Lines of ASCII with some Korean, so the decoder sees multi-byte characters split across reads.
const char* const generator = R"(import sys
line = ('0123456789 ' * 7 + '한국어 output\n').encode()
chunk = line * (1048576 // len(line))
out = sys.stdout.buffer
left = int(sys.argv[1]) if len(sys.argv) > 1 else 52428800
while left > 0:
    piece = chunk[:left]
    out.write(piece)
    left -= len(piece)
)";

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double currentRssMiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Seconds to write `bytes` into fresh anonymous memory: what keeping that much output costs at least.
double firstTouchSeconds(qsizetype bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 0;
    QElapsedTimer timer;
    timer.start();
    std::memset(memory, 1, bytes);
    const double seconds = timer.nsecsElapsed() / 1e9;
    munmap(memory, bytes);
    return seconds;
}

double pipedSeconds(const QString& python, const QString& script) {
    QProcess process;
    process.setProgram("/bin/sh");
    process.setArguments({"-c", R"("$1" -u "$2" | cat > /dev/null)", "sh", python, script});
    process.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

struct RunnerFigures {
    double seconds = 0;
    qint64 bytesSeen = 0;
    qsizetype keptCharacters = 0;
};

RunnerFigures runnerSeconds(const QString& script) {
    CodeRunner runner;
    QString collected; // the observer keeps everything, as the Output tab does
    QObject context;
    NotificationHub::shared().observe(NotificationName::codeOutput, &context, [&](const Notification& n) {
        appendGrowing(collected, n.object.toString());
    });
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    runner.run(QUrl::fromLocalFile(script), [&](bool) { loop.quit(); });
    loop.exec();
    RunnerFigures figures;
    figures.seconds = timer.nsecsElapsed() / 1e9;
    figures.bytesSeen = collected.toUtf8().size();
    figures.keptCharacters = runner.output().size() + collected.size();
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto folder = AppPaths::makePrivateTemporaryDirectory("bench");
    const QString python = InterpreterTable::findExecutable("python3");
    if (!folder || python.isEmpty()) {
        std::fprintf(stderr, "needs python3 and a temporary folder\n");
        return 1;
    }
    const QString script = folder->filePath("writer.py");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(generator) < 0)
        return 1;
    file.close();

    const bool warmChild = qEnvironmentVariableIsSet("KELVO_BENCH_WARM_CHILD");
    const int rounds = 3;
    const double mib = totalBytes / 1048576.0;
    double bestPiped = 1e9, bestRunner = 1e9, firstRunner = 0;
    RunnerFigures last;
    std::printf("%s: %.0f MiB of program output, %d rounds\n",
                warmChild ? "allocator keeps freed memory" : "default allocator", mib, rounds);
    const double rssBefore = currentRssMiB();
    for (int i = 0; i < rounds; ++i) {
        const double piped = pipedSeconds(python, script);
        last = runnerSeconds(script);
        bestPiped = std::min(bestPiped, piped);
        bestRunner = std::min(bestRunner, last.seconds);
        if (i == 0)
            firstRunner = last.seconds;
        std::printf("  round %d: piped into cat %.3f s, through the runner %.3f s\n", i + 1, piped,
                    last.seconds);
    }
    const qsizetype keptBytes = last.keptCharacters * 2;
    const double floor = firstTouchSeconds(keptBytes);
    std::printf("  piped into cat > /dev/null  : %7.1f MiB/s (best)\n", mib / bestPiped);
    std::printf(
        "  through CodeRunner          : %7.1f MiB/s (best), %.1f MiB/s (first round); %.1f MiB seen\n",
        mib / bestRunner, mib / firstRunner, last.bytesSeen / 1048576.0);
    std::printf("  speed ratio runner / piped  : %.2f best, %.2f first round (goal >= 0.50)\n",
                bestPiped / bestRunner, bestPiped / firstRunner);
    std::printf("  first-touch floor           : %.3f s to write %.1f MiB of fresh memory\n", floor,
                keptBytes / 1048576.0);
    std::printf("  RSS before the runs         : %7.1f MiB\n", rssBefore);
    std::printf("  peak RSS                    : %7.1f MiB\n", peakRssMiB());
    std::printf("  text kept after a run       : %7.1f MiB (runner output + observer copy, UTF-16)\n",
                keptBytes / 1048576.0);
    std::fflush(stdout);
    if (warmChild)
        return 0;

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KELVO_BENCH_WARM_CHILD", "1");
    environment.insert("GLIBC_TUNABLES", "glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=4294967295");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    child.waitForFinished(-1);
    return child.exitCode();
}
