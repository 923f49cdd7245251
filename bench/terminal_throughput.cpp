// Throughput of the terminal: a Python program writes 100 MB of 80-column lines, plain and
// coloured (the output of bench_highlight_ansi), once piped into `cat > /dev/null` and once
// through a real terminal session and its text view until the prompt is back. Prints the
// times, their ratio and the memory the terminal added.
//
//   bench_terminal_throughput [MEGABYTES]
//   bench_terminal_throughput --write-files FOLDER   (the writer and its data, for other terminals)
//
// The view is offscreen unless QT_QPA_PLATFORM says otherwise (bench/terminal_vs_xterm.sh
// runs it on Xvfb beside xterm).
#include "BenchSupport.h"
#include "Features/Terminal/TerminalSession.h"
#include "Views/Terminal/TerminalTextView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

using bench::currentRssMiB;
using bench::writeFile;

// The script takes a sample file and a byte count. It repeats the sample to roughly 1 MiB per
// write (at least one copy) and writes slices until exactly that many bytes are out, cutting the
// last slice to what is left. With a 1 MiB sample, (1 << 20) // len is 1, so 100 MiB takes 100
// writes.
const char* const writer = R"(import sys
data = open(sys.argv[1], 'rb').read()
left = int(sys.argv[2])
chunk = data * max(1, (1 << 20) // len(data))
out = sys.stdout.buffer
while left > 0:
    piece = chunk[:left]
    out.write(piece)
    left -= len(piece)
)";

// About 1 MB of 80-column lines (79 characters and a line feed), no two alike nearby.
QByteArray plainLines() {
    // Each line starts with an 8-character prefix: a 7-digit zero-padded number and a space. It is
    // filled with words to 79 characters and ends with a line feed, making 80. The loop stops once
    // 1 MiB is reached, so the result may pass it by up to one line.
    QByteArray out;
    const QByteArray words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ";
    for (int i = 0; out.size() < (1 << 20); ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(7, '0') + ' ';
        // mid stops at the end of words, so several pieces may be needed. The start offset depends
        // on i and on the length so far, so neighbouring lines begin at different words.
        while (line.size() < 79)
            line += words.mid((i * 7 + line.size()) % words.size(), 79 - line.size());
        out += line.left(79) + '\n';
    }
    return out;
}

// Python source of 80-column lines, coloured by bench_highlight_ansi beside this program.
QByteArray colouredLines(const QString& folder) {
    // About 1 MiB of Python is written as source.py in folder and run through the highlighter, and
    // its output is returned. The result is empty if the write fails or the highlighter exits
    // non-zero, and the caller treats empty as "skip coloured". waitForFinished(-1) waits with no
    // time limit.
    const QString highlighter = QCoreApplication::applicationDirPath() + "/bench_highlight_ansi";
    QByteArray source;
    for (int i = 0; source.size() < (1 << 20); ++i) {
        source += "def handle_" + QByteArray::number(i) + "(rows, limit=" + QByteArray::number(i % 97) +
                  "):  # keep the rows under the limit\n";
        source +=
            "    total = sum(r['value'] for r in rows if r.get('id', 0) > " + QByteArray::number(i) + ")\n";
        source += "    return \"row %d of %s\" % (total, 'report'), [x * 2.5 for x in range(10)]\n";
    }
    const QString path = folder + "/source.py";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size())
        return {};
    file.close();
    QProcess process;
    process.start(highlighter, {path});
    process.waitForFinished(-1);
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

// This is the baseline: the same writer through the shell, with its output thrown away by cat.
double pipedSeconds(const QString& commandLine) {
    return bench::shellSeconds({"-c", commandLine + " | cat > /dev/null"});
}

struct TerminalFigures {
    double seconds = 0;
    double rssBefore = 0;
    double rssPeak = 0;
    int lines = 0;
};

// Each call builds a fresh session and view. It waits up to 5 seconds for a prompt ending in " $ "
// so that shell start-up is not timed. If no prompt appears, it times anyway.
TerminalFigures terminalSeconds(const QString& commandLine) {
    TerminalSession session;
    TerminalTextView view;
    view.setSession(&session);
    session.setDisplay(&view);
    view.resize(1000, 500);
    view.show();
    QElapsedTimer wait;
    wait.start();
    while (!view.toPlainText().endsWith(" $ ") && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    TerminalFigures figures;
    figures.rssBefore = currentRssMiB();
    figures.rssPeak = figures.rssBefore;
    // The sampler only fires while the event loop below runs, about every 20 ms, and keeps the
    // highest RSS seen.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { figures.rssPeak = std::max(figures.rssPeak, currentRssMiB()); });
    sampler.start(20);

    // The command is put into the view as typed text. The timer starts just before Return is sent,
    // so typing it is not counted.
    view.insertPlainText(commandLine);
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(&view, &press);
    // WaitForMoreEvents blocks for up to 50 ms when there is nothing to do, rather than spinning
    // while output arrives.
    while (session.isRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents(); // the view paints what it has
    figures.seconds = timer.nsecsElapsed() / 1e9;
    // This is one last sample, because a peak between the sampler's ticks would otherwise be
    // missed.
    figures.rssPeak = std::max(figures.rssPeak, currentRssMiB());
    figures.lines = view.document()->blockCount();
    session.setDisplay(nullptr);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    // The files go into FOLDER for use by other terminals, and the program exits: 0 on success, 1
    // if the folder is empty or any file could not be produced.
    if (args.value(1) == "--write-files") {
        const QString folder = args.value(2);
        const QByteArray coloured = colouredLines(folder);
        if (folder.isEmpty() || coloured.isEmpty() || !writeFile(folder + "/writer.py", writer) ||
            !writeFile(folder + "/plain.txt", plainLines()) ||
            !writeFile(folder + "/coloured.txt", coloured)) {
            std::fprintf(stderr, "could not write the files (is bench_highlight_ansi built?)\n");
            return 1;
        }
        return 0;
    }

    // The argument is in MiB, multiplied by 1024 * 1024. Text that is not a number gives 0.
    const qint64 megabytes =
        args.value(1, bench::sized(QStringLiteral("100"), QStringLiteral("1"))).toLongLong();
    const qint64 bytes = megabytes * 1024 * 1024;
    const auto folder = bench::makePrivateFolder("bench");
    // The interpreter itself, not a version manager's wrapper script.
    QString python = QStandardPaths::findExecutable("python3");
    QProcess probe;
    probe.start(python, {"-c", "import sys; print(sys.executable)"});
    probe.waitForFinished(-1);
    if (const QString real = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed(); !real.isEmpty())
        python = real;
    if (python.isEmpty()) {
        std::fprintf(stderr, "needs python3\n");
        return 1;
    }
    const QByteArray coloured = colouredLines(folder->path());
    writeFile(folder->filePath("writer.py"), writer);
    writeFile(folder->filePath("plain.txt"), plainLines());
    writeFile(folder->filePath("coloured.txt"), coloured);

    const int rounds = bench::sized(3, 1);
    std::printf("%lld MiB of output, 80-column lines; best of %d rounds\n", megabytes, rounds);
    for (const char* kind : {"plain", "coloured"}) {
        if (QByteArray(kind) == "coloured" && coloured.isEmpty()) {
            std::printf("coloured: skipped (build bench_highlight_ansi beside this program)\n");
            continue;
        }
        const QString commandLine = python + " " + folder->filePath("writer.py") + " " +
                                    folder->filePath(QString(kind) + ".txt") + " " + QString::number(bytes);
        // Both times keep the best (smallest) of all rounds, and memory keeps the largest
        // increase. Starting at 1e9 lets the first round's times win.
        double bestPiped = 1e9, bestTerminal = 1e9, maxAdded = 0;
        int lines = 0;
        for (int round = 0; round < rounds; ++round) {
            bestPiped = std::min(bestPiped, pipedSeconds(commandLine));
            const TerminalFigures t = terminalSeconds(commandLine);
            bestTerminal = std::min(bestTerminal, t.seconds);
            maxAdded = std::max(maxAdded, t.rssPeak - t.rssBefore);
            lines = t.lines;
            if (lines < 1000) { // the program's output never reached the view
                std::fprintf(stderr, "%s: only %d lines reached the terminal\n", kind, lines);
                return 1;
            }
        }
        std::printf("%-8s piped into cat > /dev/null: %6.3f s (%6.1f MiB/s)\n", kind, bestPiped,
                    megabytes / bestPiped);
        // For example, 2.0 s through the terminal against 0.5 s piped prints 4.00x.
        std::printf(
            "%-8s through the terminal      : %6.3f s (%6.1f MiB/s), %.2fx the piped time (goal <= 3)\n",
            kind, bestTerminal, megabytes / bestTerminal, bestTerminal / bestPiped);
        std::printf("%-8s memory added (peak RSS)   : %6.1f MiB (goal < 150); %d lines kept in the view\n",
                    kind, maxAdded, lines);
        std::fflush(stdout);
    }
    // On Linux, ru_maxrss is in kibibytes, so dividing by 1024 gives MiB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS of the process: %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
