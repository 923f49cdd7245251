// The project search against grep and ripgrep on a generated tree of 100,000 files (about
// 500 MB) with hidden folders and files that are not UTF-8: a rare and a common query
// (about 2,500,000 hits), from start until the last hit is in the result list, warm cache,
// median of 5; also the memory the kept hits take, per hit. Goals: with 4 threads at most half of grep's time
// and at most ripgrep's time with 4 threads (rg -i -F -j4), with 1 thread at most 1.5 times grep's; first
// hits within 100 ms; no main-thread stall (1 ms timer) over 16 ms. Hits reach the list in one bounded batch
// per turn of the event loop. ripgrep is installed for this bench only (scripts/packages/bench.txt); without
// it its rows are skipped.
//
// Usage: bench_project_search [runs] [megabytes]
#include "BenchSupport.h"
#include "Features/ProjectSearch/ProjectSearch.h"
#include "Views/Sidebar/SearchResultDelegate.h"
#include "Views/Sidebar/SearchResultList.h"
#include "Views/Sidebar/SearchResultsModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using bench::median;
using bench::writeFile;

const char* const rareWord = "zanzibarQuux";

const char* const words[] = {"int",   "value", "return", "if",    "else",    "for",    "while",
                             "const", "auto",  "string", "index", "count",   "result", "buffer",
                             "size",  "data",  "node",   "list",  "map",     "error",  "self",
                             "this",  "->",    "=",      "+",     "(",       ")",      "{",
                             "}",     ";",     "0",      "1",     "nullptr", "true"};

QByteArray makeFile(QRandomGenerator& random, qsizetype bytes, bool rare) {
    QByteArray text;
    text.reserve(bytes + 100);
    while (text.size() < bytes) {
        const int indent = int(random.bounded(4)) * 4;
        text.append(indent, ' ');
        const int n = 3 + int(random.bounded(9));
        for (int i = 0; i < n; ++i) {
            text.append(words[random.bounded(int(std::size(words)))]);
            text.append(' ');
        }
        if (random.bounded(200) == 0)
            text.append("// caf\xC3\xA9 na\xC3\xAFve ");
        text.append('\n');
    }
    if (rare)
        text.append("    call(").append(rareWord).append(");\n");
    return text;
}

struct Run {
    double total = 0;
    double firstHit = 0;
    double stall = 0;
    qsizetype hits = 0;
    qsizetype bytesHeld = 0;
};

Run searchOnce(const QString& root, const QString& query, int threads) {
    SearchResultsModel model;
    // The Search tab's own list, on screen (offscreen), so its work on new rows counts.
    SearchResultList list;
    list.setModel(&model);
    list.setItemDelegate(new SearchResultDelegate(&list));
    list.resize(300, 800);
    list.show();
    ProjectSearch search;
    Run run;
    QElapsedTimer clock;
    double last = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        run.stall = std::max(run.stall, now - last);
        last = now;
    });
    QObject::connect(&search, &ProjectSearch::resultsFound, [&](const SearchHits& hits) {
        if (model.rowCount() == 0)
            run.firstHit = clock.nsecsElapsed() / 1e6;
        model.append(hits);
        run.bytesHeld += hits.bytesHeld();
    });
    bool done = false;
    QObject::connect(&search, &ProjectSearch::finished, [&] {
        run.total = clock.nsecsElapsed() / 1e6;
        done = true;
    });
    clock.start();
    ticker.start(1);
    search.start(root, query, threads);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.hits = model.rowCount();
    return run;
}

double grepOnce(const QString& root, const QString& query, const QString& output, qsizetype* lines) {
    QProcess grep;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    grep.setProcessEnvironment(env);
    grep.setStandardOutputFile(output); // a real file: grep stops early when writing to /dev/null
    QElapsedTimer clock;
    clock.start();
    grep.start("grep", {"-rniF", "--", query, root});
    grep.waitForFinished(-1);
    const double ms = clock.nsecsElapsed() / 1e6;
    QFile out(output);
    out.open(QIODevice::ReadOnly);
    *lines = out.readAll().count('\n');
    return ms;
}

// ripgrep with `threads` threads, as case-insensitive fixed strings; none when it is missing.
std::optional<double> ripgrepOnce(const QString& root, const QString& query, int threads,
                                  const QString& output, qsizetype* lines) {
    QProcess rg;
    rg.setStandardOutputFile(output);
    QElapsedTimer clock;
    clock.start();
    rg.start("rg", {"-i", "-F", "-n", "--no-heading", "-j", QString::number(threads), "--", query, root});
    if (!rg.waitForStarted())
        return std::nullopt;
    rg.waitForFinished(-1);
    const double ms = clock.nsecsElapsed() / 1e6;
    QFile out(output);
    out.open(QIODevice::ReadOnly);
    *lines = out.readAll().count('\n');
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : bench::sized(5, 1);
    const qsizetype megabytes = argc > 2 ? std::max(1, atoi(argv[2])) : bench::sized(500, 2);
    // 1,000 folders of 100 files; 20 of 10 in the short run.
    const int folders = bench::sized(1000, 20);
    const int filesPerFolder = bench::sized(100, 10);
    const qsizetype fileBytes = megabytes * 1024 * 1024 / (folders * filesPerFolder);

    QTemporaryDir dir; // private (0700)
    const QString root = dir.path() + "/project";
    std::printf("making %d files of about %lld bytes...\n", folders * filesPerFolder,
                static_cast<long long>(fileBytes));
    QRandomGenerator random(42);
    for (int f = 0; f < folders; ++f) {
        const QString folder = QStringLiteral("%1/module%2").arg(root).arg(f);
        QDir().mkpath(folder);
        for (int i = 0; i < filesPerFolder; ++i) {
            QByteArray text = makeFile(random, fileBytes, (f * filesPerFolder + i) % 997 == 0);
            if (i == 50 && f % 10 == 0)
                text.append("\xFF\xFE not UTF-8 return\n"); // skipped by the search
            writeFile(QStringLiteral("%1/file%2.c").arg(folder).arg(i), text);
        }
        if (f % 50 == 0) { // a hidden folder, as a repository's would be
            QDir().mkpath(folder + "/.cache");
            for (int i = 0; i < 20; ++i)
                writeFile(QStringLiteral("%1/.cache/obj%2").arg(folder).arg(i),
                          makeFile(random, fileBytes, false));
        }
    }

    const QString output = dir.path() + "/grep.out";
    std::printf("\n%-8s %-8s %12s %12s %12s %10s %10s %16s\n", "query", "who", "median ms", "first hit",
                "stall ms", "hits", "vs grep", "vs rg, bytes/hit");
    for (const QString& query : {QString::fromLatin1(rareWord), QStringLiteral("return")}) {
        qsizetype grepLines = 0;
        grepOnce(root, query, output, &grepLines); // warm the cache
        searchOnce(root, query, 4);
        std::vector<double> grepTimes;
        for (int r = 0; r < runs; ++r)
            grepTimes.push_back(grepOnce(root, query, output, &grepLines));
        const double grepMedian = median(grepTimes);
        const char* label = query == QLatin1String(rareWord) ? "rare" : "common";
        std::printf("%-8s %-8s %12.1f %12s %12s %10lld %10s\n", label, "grep", grepMedian, "", "",
                    static_cast<long long>(grepLines), "");
        double rgMedian = 0;
        {
            qsizetype rgLines = 0;
            std::vector<double> rgTimes;
            if (ripgrepOnce(root, query, 4, output, &rgLines)) { // warm
                for (int r = 0; r < runs; ++r)
                    rgTimes.push_back(*ripgrepOnce(root, query, 4, output, &rgLines));
                rgMedian = median(rgTimes);
                std::printf("%-8s %-8s %12.1f %12s %12s %10lld %9.2fx\n", label, "rg 4 thr", rgMedian, "", "",
                            static_cast<long long>(rgLines), rgMedian / grepMedian);
            } else {
                std::printf("%-8s %-8s  skipped: rg (Debian's ripgrep) is not installed\n", label, "rg");
            }
        }
        for (int threads : {1, 4}) {
            std::vector<double> totals;
            std::vector<double> firsts;
            double stall = 0;
            qsizetype hits = 0;
            qsizetype bytesHeld = 0;
            for (int r = 0; r < runs; ++r) {
                const Run run = searchOnce(root, query, threads);
                totals.push_back(run.total);
                firsts.push_back(run.firstHit);
                stall = std::max(stall, run.stall);
                hits = run.hits;
                bytesHeld = run.bytesHeld;
            }
            if (hits == 0) {
                std::fprintf(stderr, "the search found no \"%s\"\n", qPrintable(query));
                return 1;
            }
            const double m = median(totals);
            std::printf("%-8s %-8s %12.1f %12.1f %12.1f %10lld %9.2fx", label,
                        qPrintable(QStringLiteral("%1 thr").arg(threads)), m, median(firsts), stall,
                        static_cast<long long>(hits), m / grepMedian);
            if (rgMedian > 0)
                std::printf("  %.2fx rg", m / rgMedian);
            if (hits > 0)
                std::printf("  %.0f B/hit", double(bytesHeld) / double(hits));
            std::printf("\n");
        }
    }
    return 0;
}
