// The diff viewer driven offscreen the way the diff sheet drives it (git and the reading
// of its output on a worker thread, the first page painted once its lines are read, the
// rest shown as it is read), against `git diff | cat`. Prints, for a 100,000-line diff of
// changed-line pairs in both modes: time to the first painted page in the process's first
// round and the best of three rounds like git's (goal for both: at most 1.5x git), and
// the longest event-loop turn until the whole diff is shown (goal: under 50 ms); paint time per page while
// scrolling the whole diff (goals: median 4 ms, 99th percentile 16 ms); and for a 100 MB diff (a
// 1,000,000-line file rewritten whole): time to the first painted page and peak memory.
//
// Usage: bench_diff_viewer [pairs]   ("pairs": only the 100,000-line diff)
#include "BenchSupport.h"
#include "Features/SourceControl/GitProcess.h"
#include "Features/SourceControl/GitService.h"
#include "Views/SourceControl/DiffCanvas.h"
#include "Views/SourceControl/DiffLoader.h"
#include "Views/SourceControl/DiffViewer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::writeFileOrExit;

void git(const QString& folder, const QStringList& args) {
    const GitProcessResult r = GitProcess::run(args, folder);
    if (!r.succeeded()) {
        fprintf(stderr, "git %s failed: %s\n", qPrintable(args.join(' ')), qPrintable(r.failureMessage()));
        exit(1);
    }
}

// A repository whose work tree changes `file`: `before` committed, `after` on disk.
void makeRepo(const QString& folder, const QByteArray& before, const QByteArray& after) {
    QDir().mkpath(folder);
    git(folder, {"init", "-q"});
    git(folder, {"config", "user.email", "bench@example.invalid"});
    git(folder, {"config", "user.name", "Bench"});
    writeFileOrExit(folder + "/file.txt", before);
    git(folder, {"add", "file.txt"});
    git(folder, {"commit", "-q", "-m", "before"});
    writeFileOrExit(folder + "/file.txt", after);
}

double gitDiffSeconds(const QString& folder) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        git(folder, {"--literal-pathspecs", "diff", "--no-color", "--no-ext-diff", "--no-textconv",
                     "--src-prefix=a/", "--dst-prefix=b/", "--", "file.txt"});
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

struct FirstPaint {
    double seconds = 0;
    double longestTurnMs = 0;
};

// Loads the file's diff through the loader into the viewer and waits for the first page.
FirstPaint loadAndPaint(GitService& service, DiffViewer& viewer) {
    DiffLoader loader(service);
    QElapsedTimer clock;
    clock.start();
    // The gap between ticks of a 1 ms timer is the longest time the loop was busy.
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    ticker.start();
    const qint64 paintedBefore = viewer.canvas()->rowsPainted();
    viewer.showLoading();
    qint64 arrived = 0;
    qint64 firstPart = 0;
    qint64 firstPartLines = 0;
    loader.loadFileDiff(
        "file.txt", false,
        [&](const QByteArray& diff) {
            arrived = clock.nsecsElapsed();
            viewer.setDiffText(diff);
        },
        [&](std::shared_ptr<const DiffDocument> part) {
            const bool isFirst = firstPart == 0;
            if (isFirst) {
                firstPart = clock.nsecsElapsed();
                firstPartLines = part->shownLines;
            }
            viewer.showPart(std::move(part));
            if (isFirst && qEnvironmentVariableIsSet("BENCH_DETAIL"))
                printf("    (first part shown and painted in %.1f ms)\n",
                       (clock.nsecsElapsed() - firstPart) / 1e6);
        });
    while (!(viewer.isReady() && viewer.canvas()->rowsPainted() > paintedBefore))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    FirstPaint result{clock.nsecsElapsed() / 1e9, 0};
    // The rest is read and shown before the next round (and before scrolling).
    while (!viewer.isComplete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
        printf("    (first part of %lld lines after %.1f ms, the whole diff after %.1f ms)\n",
               (long long)firstPartLines, firstPart / 1e6, arrived / 1e6);
    ticker.stop();
    result.longestTurnMs = std::max(longest, clock.nsecsElapsed() - lastTick) / 1e6;
    return result;
}

void scrollWhole(DiffViewer& viewer) {
    DiffCanvas* canvas = viewer.canvas();
    QScrollBar* bar = canvas->verticalScrollBar();
    bar->setValue(0);
    std::vector<double> ms;
    QElapsedTimer t;
    while (bar->value() < bar->maximum()) {
        t.start();
        bar->setValue(bar->value() + bar->pageStep());
        canvas->viewport()->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return;
    printf("    scroll %zu pages: median %.2f ms, p99 %.2f ms, max %.2f ms\n", ms.size(), ms[ms.size() / 2],
           ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back());
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    QApplication app(argc, argv);
    QTemporaryDir dir; // mode 0700
    if (!dir.isValid())
        return 1;

    // 100,000 diff lines: every other line of 66,668 changed, so pairs run throughout.
    QByteArray before;
    QByteArray after;
    for (int i = 0; i < bench::sized(66668, 1500); ++i) {
        const QByteArray n = QByteArray::number(i);
        before += "    const auto value" + n + " = compute(input, offset + " + n + ");\n";
        after += i % 2 ? "    const auto value" + n + " = computeFaster(input, offset + " + n + ", cache);\n"
                       : "    const auto value" + n + " = compute(input, offset + " + n + ");\n";
    }
    const QString small = dir.path() + "/pairs";
    makeRepo(small, before, after);
    {
        GitService service;
        bench::awaitGit([&](auto done) { service.open(small, done); });
        const double gitSeconds = gitDiffSeconds(small);
        printf("%s-line diff of changed-line pairs\n    git diff | cat: %.1f ms\n",
               bench::sized("100,000", "2,250"), gitSeconds * 1e3);
        if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
            const GitProcessResult r = GitProcess::run({"diff", "--", "file.txt"}, small);
            QElapsedTimer t;
            t.start();
            const auto doc = DiffDocument::read(r.standardOutput);
            printf("    (reading the diff alone: %.1f ms)\n", t.nsecsElapsed() / 1e6);
            QThreadPool pool;
            t.start();
            pool.start([&] { GitProcess::run({"diff", "--", "file.txt"}, small); });
            pool.waitForDone();
            printf("    (git on a worker thread: %.1f ms)\n", t.nsecsElapsed() / 1e6);
        }
        // Each mode is loaded in three rounds, first in one round and second in the next, and
        // its best round counts, as git's does: the process's first diff also pays for what
        // any first paint pays (icons, fonts, the workers' memory), whichever mode it is in.
        const DiffViewMode modes[] = {DiffViewMode::unified, DiffViewMode::sideBySide};
        FirstPaint best[2];
        FirstPaint firstRound[2];
        double worstTurn[2] = {0, 0};
        qsizetype lines = 0;
        const int rounds = bench::sized(3, 1);
        for (int round = 0; round < rounds; ++round) {
            for (int k = 0; k < 2; ++k) {
                const int m = round % 2 == 0 ? k : 1 - k;
                DiffViewer viewer;
                viewer.resize(1100, 800);
                viewer.setMode(modes[m]);
                viewer.show();
                QCoreApplication::processEvents();
                const FirstPaint first = loadAndPaint(service, viewer);
                lines = viewer.canvas()->document()->totalLines;
                if (round == 0)
                    firstRound[m] = first;
                if (round == 0 || first.seconds < best[m].seconds)
                    best[m] = first;
                worstTurn[m] = std::max(worstTurn[m], first.longestTurnMs);
                if (round == rounds - 1)
                    scrollWhole(viewer);
            }
        }
        for (int m = 0; m < 2; ++m) {
            printf("  %s (%lld lines): first page %.1f ms (%.2fx git; in the first round %.1f ms, %.2fx), "
                   "longest event-loop turn %.1f ms\n",
                   qPrintable(diffViewModeTitle(modes[m])), (long long)lines, best[m].seconds * 1e3,
                   best[m].seconds / gitSeconds, firstRound[m].seconds * 1e3,
                   firstRound[m].seconds / gitSeconds, worstTurn[m]);
        }
    }

    if (argc > 1 && QByteArray(argv[1]) == "pairs")
        return 0;

    // 100 MB: a 1,000,000-line file rewritten whole.
    before.clear();
    after.clear();
    for (int i = 0; i < bench::sized(1000000, 20000); ++i) {
        const QByteArray n = QByteArray::number(i);
        before += "old content of line " + n + ", padded to a typical width\n";
        after += "new content of line " + n + ", padded to a typical width\n";
    }
    const QString big = dir.path() + "/rewrite";
    makeRepo(big, before, after);
    before = after = QByteArray();
    {
        GitService service;
        bench::awaitGit([&](auto done) { service.open(big, done); });
        const double gitSeconds = gitDiffSeconds(big);
        const long peakBefore = bench::peakResidentKiB();
        DiffViewer viewer;
        viewer.resize(1100, 800);
        viewer.show();
        QCoreApplication::processEvents();
        const FirstPaint first = loadAndPaint(service, viewer);
        const DiffDocument* doc = viewer.canvas()->document();
        printf("%.0f MB diff (%lld lines, %lld shown)\n    git diff | cat: %.1f ms\n",
               doc->bytes.size() / 1e6, (long long)doc->totalLines, (long long)doc->shownLines,
               gitSeconds * 1e3);
        printf("    first page %.1f ms (%.2fx git), longest event-loop turn %.1f ms\n", first.seconds * 1e3,
               first.seconds / gitSeconds, first.longestTurnMs);
        printf("    peak memory %.0f MB (%.0f MB before this diff)\n", bench::peakResidentKiB() / 1024.0,
               peakBefore / 1024.0);
    }
    return 0;
}
