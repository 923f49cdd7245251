// The source-control panel's lists under load.
// 1. 20,000 status entries: from GitService::statusChanged to the Changes list painted
//    (goal under 50 ms), and the p99 of one scroll step (goal under 16 ms).
// 2. A 100,000-commit repository made by git fast-import: the History tab at 250 commits
//    to a painted list, against the same git log run directly (goal at most 1.2x); then
//    the list fed all 100,000 commits: build and scroll.
//
// Usage: bench_scm_panel [rounds]
#include "BenchSupport.h"
#include "Features/SourceControl/GitProcess.h"
#include "Features/SourceControl/GitService.h"
#include "Views/SourceControl/ChangesTab.h"
#include "Views/SourceControl/CommitRow.h"
#include "Views/SourceControl/FileStatusListModel.h"
#include "Views/SourceControl/HistoryTab.h"
#include "Views/SourceControl/SourceControlDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::git;
using bench::ms;
using bench::percentile;
using bench::runDirect;
using bench::writeFileOrExit;

// The number of files the status repository gets and the number of entries its status must then
// hold; bench::sized chooses between 20,000 and 300.
int statusEntries() {
    return bench::sized(20000, 300);
}
int commitCount() {
    return bench::sized(100000, 1000);
}

// One hundred files per folder, with the folder number padded to three digits: i = 1234 gives 1234
// / 100 = 12, so "dir012/file1234.txt".
QString fileName(int i) {
    return QStringLiteral("dir%1/file%2.txt").arg(i / 100, 3, 10, QChar('0')).arg(i);
}

// Makes statusEntries() / 100 folders (200 for 20,000 entries, dir000 to dir199), which holds
// every name fileName gives for i below statusEntries(). Returns false as soon as a git step
// fails.
bool buildStatusRepository(const QString& repo) {
    for (int d = 0; d < statusEntries() / 100; ++d)
        QDir(repo).mkpath(QStringLiteral("dir%1").arg(d, 3, 10, QChar('0')));
    for (int i = 0; i < statusEntries(); ++i)
        writeFileOrExit(repo + "/" + fileName(i), "line of " + QByteArray::number(i) + "\n");
    if (!git(repo, {"init", "-q", "-b", "main"}) || !git(repo, {"add", "-A"}) ||
        !git(repo, {"commit", "-q", "-m", "files"}))
        return false;
    // Rewriting each file after the commit makes every tracked file differ from HEAD, so the
    // status holds exactly one entry per file.
    for (int i = 0; i < statusEntries(); ++i)
        writeFileOrExit(repo + "/" + fileName(i), "changed " + QByteArray::number(i) + "\n");
    return true;
}

// Each commit in the stream names refs/heads/main and has no from line, so git fast-import parents
// it on the branch's current tip. The result is one straight line of commitCount() commits, each
// changing f.txt, with committer times one second apart from 1600000001 on.
bool buildHistoryRepository(const QString& repo) {
    if (!git(repo, {"init", "-q", "-b", "main"}))
        return false;
    QByteArray stream;
    // Reserves about 160 bytes per commit, near the size of one entry below, so the appends rarely
    // grow the buffer.
    stream.reserve(commitCount() * 160);
    for (int i = 1; i <= commitCount(); ++i) {
        const QByteArray message = "Change number " + QByteArray::number(i) + " of the history bench";
        const QByteArray body = QByteArray::number(i) + "\n";
        stream += "commit refs/heads/main\ncommitter Bench <bench@example.invalid> " +
                  QByteArray::number(1600000000 + i) + " +0000\ndata " + QByteArray::number(message.size()) +
                  "\n" + message + "\nM 644 inline f.txt\ndata " + QByteArray::number(body.size()) + "\n" +
                  body + "\n";
    }
    // fast-import writes only objects and the ref, so the hard reset gives the repository an index
    // and work tree that match main.
    return git(repo, {"fast-import", "--quiet"}, stream) && git(repo, {"reset", "-q", "--hard", "main"});
}

// repaint paints the viewport at once instead of scheduling it, so the paint falls inside whatever
// is being timed.
void paint(QListView& list) {
    list.viewport()->repaint();
}

// One wheel step (three rows) at a time, painted each time; times in milliseconds.
std::vector<double> scrollSteps(QListView& list, int rowHeight, int steps) {
    // Each step moves the bar by three row heights. QScrollBar::setValue clamps to the maximum, so
    // steps past the end repaint without moving.
    std::vector<double> times;
    QScrollBar* bar = list.verticalScrollBar();
    bar->setValue(0);
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + 3 * rowHeight);
        paint(list);
        times.push_back(ms(t));
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    // A rounds argument below 3, or one atoi cannot read (it gives 0), still runs 3 rounds.
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : bench::sized(10, 3);
    const int steps = bench::sized(600, 30);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto temp = bench::makePrivateFolder(QStringLiteral("bench-scm-panel"));
    bench::isolateGit(temp->path());

    // 1. Changes list.
    const QString statusRepo = temp->path() + "/status";
    QDir().mkpath(statusRepo);
    printf("building a repository with %d changed files...\n", statusEntries());
    fflush(stdout);
    if (!buildStatusRepository(statusRepo))
        return 1;
    {
        GitService service;
        QElapsedTimer sinceSignal;
        // Connected before the tab, so the clock starts before the tab hears the change.
        QObject::connect(&service, &GitService::statusChanged, [&] { sinceSignal.start(); });
        // Waits for the service's open reply; a false reply ends the bench with 1.
        if (!bench::awaitReply<bool>([&](auto reply) { service.open(statusRepo, reply); }))
            return 1;
        QString message;
        ChangesTab tab(service, {[&] { return message; }, [&](const QString& m) { message = m; }, nullptr},
                       {}, SystemSourceControlDialogs::shared());
        tab.resize(320, 700);
        tab.show();
        QCoreApplication::processEvents();
        std::vector<double> toPainted;
        // sinceSignal restarts at each statusChanged, so every round's time runs from the newest
        // signal to the end of the paint.
        for (int round = 0; round < rounds; ++round) {
            // Alternate all staged and all unstaged, so every refresh publishes a new list.
            git(statusRepo, round % 2 == 0 ? QStringList{"add", "-u"} : QStringList{"reset", "-q"});
            // The tab handles statusChanged while this waits for the refresh to finish, so the
            // list is up to date before the paint.
            bench::awaitGit([&](auto done) { service.refreshStatus(done); });
            paint(*tab.fileList());
            toPainted.push_back(ms(sinceSignal));
        }
        printf("status entries: %lld, rows: %d\n", (long long)service.status().size(),
               tab.model()->rowCount());
        // A status of any other size would time a list that does not match the repository built
        // above.
        if (service.status().size() != statusEntries()) {
            fprintf(stderr, "the status holds %lld entries, not %d\n", (long long)service.status().size(),
                    statusEntries());
            return 1;
        }
        printf("statusChanged to painted Changes list: median %.2f ms, worst %.2f ms (goal < 50 ms)\n",
               percentile(toPainted, 0.5), percentile(toPainted, 1.0));
        // 26 is the row height in pixels used for the step size in the Changes list.
        const std::vector<double> scrolled = scrollSteps(*tab.fileList(), 26, steps);
        printf("Changes list scroll step: median %.3f ms, p99 %.3f ms (goal < 16 ms)\n",
               percentile(scrolled, 0.5), percentile(scrolled, 0.99));
    }

    // 2. History.
    const QString historyRepo = temp->path() + "/history";
    QDir().mkpath(historyRepo);
    printf("building a repository with %d commits (git fast-import)...\n", commitCount());
    fflush(stdout);
    if (!buildHistoryRepository(historyRepo))
        return 1;
    {
        GitService service;
        if (!bench::awaitReply<bool>([&](auto reply) { service.open(historyRepo, reply); }))
            return 1;
        HistoryTab tab(service, {});
        tab.resize(320, 700);
        tab.show();
        QCoreApplication::processEvents();
        const QByteArray gitPath = GitProcess::findGit().toUtf8();
        const QStringList direct = {"log", "-n", "250", "--date=short",
                                    "--pretty=format:%H%x1f%an%x1f%ad%x1f%s"};
        std::vector<double> panel, plain;
        // Runs two extra rounds and keeps only the rounds from index 2 on. From the second round
        // on the model already has rows, so the wait ends once the service is idle.
        for (int round = 0; round < rounds + 2; ++round) {
            QElapsedTimer t;
            t.start();
            tab.chooseLimit(250);
            // The tab asks git on the worker; the list is painted once the answer came.
            while (tab.model()->rowCount() == 0 || !service.isIdle())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            paint(*tab.commitList());
            const double panelMs = ms(t);
            t.start();
            // The same git log with the same format, run directly: the baseline the panel time is
            // divided by. %x1f puts a unit separator between fields.
            runDirect(gitPath, historyRepo, direct);
            const double plainMs = ms(t);
            if (round >= 2) { // two warm-up rounds
                panel.push_back(panelMs);
                plain.push_back(plainMs);
            }
        }
        // Where the time goes: the service's git log alone, and the list alone.
        std::vector<double> serviceLog, listOnly;
        // Splits the panel time in two: the service's log call alone, then feeding its result to
        // the model and painting.
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer t;
            t.start();
            const auto commits =
                bench::awaitReply<QList<GitCommit>>([&](auto reply) { service.log(250, reply); });
            serviceLog.push_back(ms(t));
            t.start();
            tab.model()->setCommits(commits);
            paint(*tab.commitList());
            listOnly.push_back(ms(t));
        }
        printf("  of which GitService::log(250): median %.2f ms; list fed and painted: median %.2f ms\n",
               percentile(serviceLog, 0.5), percentile(listOnly, 0.5));
        const double panelMedian = percentile(panel, 0.5);
        const double plainMedian = percentile(plain, 0.5);
        printf("History at 250 to painted list: median %.2f ms; git log -n 250 run directly: median %.2f ms; "
               "ratio %.2fx (goal <= 1.2x)\n",
               panelMedian, plainMedian, panelMedian / plainMedian);

        QElapsedTimer t;
        t.start();
        // Asks for commitCount() commits, which is every commit the history repository holds.
        const auto all =
            bench::awaitReply<QList<GitCommit>>([&](auto reply) { service.log(commitCount(), reply); });
        const double readMs = ms(t);
        t.start();
        tab.model()->setCommits(all);
        paint(*tab.commitList());
        const double buildMs = ms(t);
        printf("all %lld commits: git log read and parsed %.1f ms; list fed and painted %.2f ms\n",
               (long long)all.size(), readMs, buildMs);
        const std::vector<double> scrolled = scrollSteps(*tab.commitList(), CommitRow::rowHeight, steps);
        printf("History list scroll step (%lld rows): median %.3f ms, p99 %.3f ms (goal < 16 ms)\n",
               (long long)all.size(), percentile(scrolled, 0.5), percentile(scrolled, 0.99));
        t.start();
        // Jumping straight to the maximum times the paint of the list's last rows without
        // scrolling through the rows between.
        tab.commitList()->verticalScrollBar()->setValue(tab.commitList()->verticalScrollBar()->maximum());
        paint(*tab.commitList());
        printf("jump to the last commit and paint: %.2f ms\n", ms(t));
    }
    return 0;
}
