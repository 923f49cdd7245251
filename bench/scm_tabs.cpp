// The Branches and Tags tabs with 10,000 local and 10,000 remote-tracking branches and
// 10,000 tags, offscreen: the tab built and painted, a changed branch list shown, a
// pointer move from row to row, and the memory the tabs add.
// Goals: built and painted < 50 ms; a changed list shown < 30 ms; a hover move < 2 ms;
// memory added < 20 MB.
//
// Usage: bench_scm_tabs [rounds]
#include "BenchSupport.h"
#include "Features/SourceControl/GitProcess.h"
#include "Features/SourceControl/GitService.h"
#include "Views/SourceControl/BranchesTab.h"
#include "Views/SourceControl/TagsTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

using bench::currentRssMiB;
using bench::median;
using bench::ms;

// git's standard output; a failed command ends the bench.
QByteArray git(const QString& repo, const QStringList& args, const QByteArray& input = {}) {
    // Returns git's standard output and ends the bench with exit code 1 when bench::git reports a
    // failure, so no caller checks for errors.
    QByteArray output;
    if (!bench::git(repo, args, input, &output))
        exit(1);
    return output;
}

// Runs pending events after the synchronous repaint, so work posted during the paint is counted
// too.
void paint(QWidget& w) {
    w.repaint();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A rounds argument below 1, or one atoi cannot read, still runs one round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : bench::sized(9, 1);
    const int count = bench::sized(10000, 300);

    QTemporaryDir dir;
    const QString repo = dir.path();
    git(repo, {"init", "-q", "-b", "main"});
    git(repo, {"-c", "user.name=b", "-c", "user.email=b@b", "commit", "-q", "--allow-empty", "-m", "first"});
    const QByteArray head = git(repo, {"rev-parse", "HEAD"}).trimmed();
    QByteArray refs;
    // Zero-padding to five digits makes names sort in number order, for example 42 gives
    // branch-00042, origin/branch-00042 and v00042. All three refs point at the one commit.
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(5, '0');
        refs += "create refs/heads/branch-" + n + " " + head + "\n";
        refs += "create refs/remotes/origin/branch-" + n + " " + head + "\n";
        refs += "create refs/tags/v" + n + " " + head + "\n";
    }
    // update-ref --stdin creates all 3 × count refs in a single git process.
    git(repo, {"update-ref", "--stdin"}, refs);

    GitService service;
    if (!bench::awaitReply<bool>([&](auto reply) { service.open(repo, reply); })) {
        fprintf(stderr, "cannot open the repository\n");
        return 1;
    }
    std::printf("%lld branches, %lld tags\n", static_cast<long long>(service.branches().size()),
                static_cast<long long>(service.tags().size()));
    // Checks the tag count because one list too short would make every timing below meaningless.
    if (service.tags().size() != count) {
        std::fprintf(stderr, "expected %d tags\n", count);
        return 1;
    }

    // Warm up what any first window pays once (fonts, glyphs, styles), then measure.
    {
        BranchesTab warm(service);
        warm.resize(300, 800);
        warm.show();
        paint(warm);
    }
    // malloc_trim(0) hands freed heap back to the system, so the RSS reading reflects memory still
    // in use.
    malloc_trim(0);
    const double rssBefore = currentRssMiB();
    std::vector<double> build, buildTags, changed, hover;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        auto* tab = new BranchesTab(service);
        tab->resize(300, 800);
        tab->show();
        paint(*tab);
        build.push_back(ms(t));

        t.start();
        auto* tags = new TagsTab(service);
        tags->resize(300, 800);
        tags->show();
        paint(*tags);
        buildTags.push_back(ms(t));
        delete tags;

        // A new branch: the service publishes the list again.
        git(repo, {"branch", QStringLiteral("extra-%1").arg(r)});
        bench::awaitGit([&](auto done) { service.refreshBranches(done); }); // not timed
        t.start();
        // The signal is emitted by hand after the untimed refresh, so only the tab's reaction to
        // the changed list is timed.
        emit service.branchesChanged();
        paint(*tab);
        changed.push_back(ms(t));

        HoverRowList* list = tab->list();
        // Moves the pointer over rows 1 to 29 in turn, giving 29 timed moves per round.
        for (int row = 1; row < 30; ++row) {
            const QPoint pos = list->visualRect(list->model()->index(row, 0)).center();
            QMouseEvent move(QEvent::MouseMove, pos, list->viewport()->mapToGlobal(pos), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            t.start();
            QCoreApplication::sendEvent(list->viewport(), &move);
            QCoreApplication::processEvents(); // paints the two rows that changed
            hover.push_back(ms(t));
        }
        if (r == rounds - 1)
            std::printf("rows painted in the last build: %d of %d\n", list->paintedRowCount(),
                        list->rowCount());
        delete tab;
    }
    malloc_trim(0);
    // Measured after all rounds and a trim. The two tabs built next stay alive until the readings
    // are taken, so the difference is the memory they hold.
    const double rssBeforeKept = currentRssMiB();
    auto* kept = new BranchesTab(service);
    kept->resize(300, 800);
    kept->show();
    paint(*kept);
    auto* keptTags = new TagsTab(service);
    keptTags->resize(300, 800);
    keptTags->show();
    paint(*keptTags);
    malloc_trim(0);
    const double rssAfter = currentRssMiB();

    std::printf("Branches tab built and painted : %7.2f ms median (goal < 50)\n", median(build));
    std::printf("Tags tab built and painted     : %7.2f ms median\n", median(buildTags));
    std::printf("changed branches shown         : %7.2f ms median (goal < 30)\n", median(changed));
    std::printf("hover move                     : %7.3f ms median, %7.3f ms max (goal < 2)\n", median(hover),
                *std::max_element(hover.begin(), hover.end()));
    std::printf("memory added by both tabs      : %7.1f MiB (goal < 20); after all rounds %.1f MiB\n",
                rssAfter - rssBeforeKept, rssAfter - rssBefore);
    delete kept;
    delete keptTags;
    return 0;
}
