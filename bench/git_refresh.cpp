// Cost of GitService::refreshAll() against the same git commands run directly
// (posix_spawn, both pipes read with poll) on a repository with 20,000 tracked files
// and 2,000 changed files. Goal: at most 1.15x.
//
// Usage: bench_git_refresh [rounds]
#include "BenchSupport.h"
#include "Features/SourceControl/GitProcess.h"
#include "Features/SourceControl/GitService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::git;
using bench::median;
using bench::runDirect;
using bench::writeFileOrExit;

// With 20,000 files this gives 200 folders, dir000 to dir199.
constexpr int filesPerFolder = 100;

// 20,000 (2,000 changed); 500 (50 changed) in the short run.
int trackedFiles() {
    return bench::sized(20000, 500);
}

// The folder is i / 100, padded to three digits: i = 1234 gives "dir012/file1234.txt".
QString fileName(int i) {
    return QStringLiteral("dir%1/file%2.txt").arg(i / filesPerFolder, 3, 10, QChar('0')).arg(i);
}

bool buildRepository(const QString& repo) {
    const int tracked = trackedFiles();
    // One file in ten counts as changed: 2,000 of 20,000.
    const int changed = tracked / 10;
    for (int d = 0; d < tracked / filesPerFolder; ++d)
        QDir(repo).mkpath(QStringLiteral("dir%1").arg(d, 3, 10, QChar('0')));
    for (int i = 0; i < tracked; ++i)
        writeFileOrExit(repo + "/" + fileName(i), "line one of " + QByteArray::number(i) + "\nline two\n");
    // Only init, add and commit are checked. The setup commands after them ignore their results.
    if (!git(repo, {"init", "-q", "-b", "main"}) || !git(repo, {"add", "-A"}) ||
        !git(repo, {"commit", "-q", "-m", "tracked files"}))
        return false;
    // An upstream, so the ahead/behind count runs its full path; tags and a stash to list.
    git(repo, {"remote", "add", "origin", "https://example.invalid/r.git"});
    // The remote-tracking ref is set to HEAD without any fetch from the unreachable URL, so the
    // upstream exists locally.
    git(repo, {"update-ref", "refs/remotes/origin/main", "HEAD"});
    git(repo, {"config", "branch.main.remote", "origin"});
    git(repo, {"config", "branch.main.merge", "refs/heads/main"});
    git(repo, {"tag", "v1"});
    git(repo, {"tag", "-a", "v2", "-m", "two"});
    git(repo, {"branch", "feature"});
    // File 0 is modified and then stashed. This leaves one stash entry and puts file 0 back to its
    // committed text.
    writeFileOrExit(repo + "/" + fileName(0), "stashed\n");
    git(repo, {"stash", "-q"});
    // 2,000 changed files: 1,000 modified, 500 modified and staged, 500 untracked.
    for (int i = 0; i < changed * 3 / 4; ++i)
        writeFileOrExit(repo + "/" + fileName(i * 13 % tracked), "changed\n");
    // Indices changed/2 to 3·changed/4 are the last 500 of the 1,500 modified files, so these same
    // files get staged. i·13 stays below 20,000 for i < 1,500, so every index names a distinct
    // file.
    QStringList staged = {"add", "--"};
    for (int i = changed / 2; i < changed * 3 / 4; ++i)
        staged << fileName(i * 13 % tracked);
    git(repo, staged);
    // Untracked files are spread over the folders by i modulo the folder count: new7 goes into
    // dir007.
    for (int i = 0; i < changed / 4; ++i)
        writeFileOrExit(repo + QStringLiteral("/dir%1/new%2.txt")
                                   .arg(i % (tracked / filesPerFolder), 3, 10, QChar('0'))
                                   .arg(i),
                        "new\n");
    return true;
}

// The argument lists refreshAll() runs, in its order.
QList<QStringList> refreshCommands() {
    // Each list runs as one git process in the direct timing. The rev-list range names the
    // upstream set up in buildRepository.
    return {
        {"symbolic-ref", "--short", "-q", "HEAD"},
        {"status", "--porcelain=v1", "-z"},
        {"for-each-ref", "--format=%(HEAD)%00%(upstream)", "refs/heads"},
        {"rev-list", "--left-right", "--count", "--ignore-missing", "--end-of-options",
         "refs/remotes/origin/main...HEAD", "--"},
        {"for-each-ref", "--format=%(refname:short)%00%(HEAD)%00%(upstream:short)", "refs/heads"},
        {"for-each-ref", "--format=%(refname)", "refs/remotes"},
        {"remote", "-v"},
        {"stash", "list", "--pretty=format:%gd%x1f%s"},
        {"for-each-ref",
         "--format=%(refname:short)%00%(objecttype)%00%(*objectname)%00%(objectname)%00%(contents:subject)",
         "refs/tags"},
    };
}

} // namespace

int main(int argc, char** argv) {
    // An explicit count is raised to at least 3. A non-numeric argument makes atoi return 0, so it
    // also becomes 3.
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : bench::sized(15, 3);
    QCoreApplication app(argc, argv);
    const auto temp = bench::makePrivateFolder(QStringLiteral("bench-git-refresh"));
    bench::isolateGit(temp->path());

    const QString repo = temp->path() + "/repo";
    QDir().mkpath(repo);
    printf("building a repository with %d tracked files and %d changed files...\n", trackedFiles(),
           trackedFiles() / 10);
    fflush(stdout);
    if (!buildRepository(repo))
        return 1;

    GitService service;
    // Waits for the reply to open(). A false reply ends the program with status 1.
    if (!bench::awaitReply<bool>([&](auto reply) { service.open(repo, reply); })) {
        fprintf(stderr, "open failed\n");
        return 1;
    }
    // Prints the loaded state so a mis-built repository shows up before any timing.
    printf("status entries: %lld, branch %s, ahead %d, tags %lld, stashes %lld\n",
           (long long)service.status().size(), qPrintable(service.branch()), service.ahead(),
           (long long)service.tags().size(), (long long)service.stashes().size());

    const QByteArray gitPath = GitProcess::findGit().toUtf8();
    const QList<QStringList> commands = refreshCommands();
    // Two untimed rounds of both paths come first, so the first timed round does not pay for a
    // cold start.
    for (int warm = 0; warm < 2; ++warm) {
        bench::awaitGit([&](auto done) { service.refreshAll(done); });
        for (const QStringList& c : commands)
            runDirect(gitPath, repo, c);
    }

    std::vector<double> serviceTimes, directTimes;
    QElapsedTimer timer;
    // Each round runs the service and then the direct commands, so both see the same machine
    // conditions.
    for (int r = 0; r < rounds; ++r) {
        timer.start();
        bench::awaitGit([&](auto done) { service.refreshAll(done); });
        serviceTimes.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        for (const QStringList& c : commands)
            runDirect(gitPath, repo, c);
        directTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double s = median(serviceTimes);
    const double d = median(directTimes);
    printf("rounds: %d\n", rounds);
    printf("refreshAll (median):          %8.2f ms\n", s);
    printf("same git commands, direct:    %8.2f ms\n", d);
    // The ratio of medians: 46 ms against 40 ms prints 1.150x, just at the goal.
    printf("ratio: %.3fx (goal: at most 1.15x)\n", s / d);
    return 0;
}
