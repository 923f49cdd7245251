// The Explorer tree on big folders, measured on the main thread of a real (offscreen)
// FileTreeView. Goals: project set to first painted rows under 300 ms for a flat folder
// of 100,000 files and for 100,000 files in 1,000 folders; a 10,000-entry folder expanded
// under 100 ms; a status change of 10,000 entries redrawn in under 10 ms of main-thread
// time; no main-thread stall (1 ms timer) over 30 ms.
//
// Usage: bench_file_tree [runs]
#include "App/AppState.h"
#include "App/FilePanels.h"
#include "BenchSupport.h"
#include "Features/SourceControl/GitProcess.h"
#include "Features/SourceControl/GitService.h"
#include "Services/UserDefaults.h"
#include "Views/Sidebar/FileTreeModel.h"
#include "Views/Sidebar/FileTreeView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::git;
using bench::median;

class NoPanels : public FilePanels {
public:
    QList<QUrl> chooseFilesAndFolders() override { return {}; }
    std::optional<QUrl> chooseSaveLocation() override { return std::nullopt; }
    UnsavedChangesAnswer askToSaveChanges(const QString&) override { return UnsavedChangesAnswer::cancel; }
};

void touch(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd >= 0)
        ::close(fd);
}

void makeFlat(const QString& folder, int files, const char* prefix = "file") {
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i)
        touch(QStringLiteral("%1/%2%3.txt").arg(folder, QLatin1String(prefix)).arg(i));
}

// Signals when the list has painted rows.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* viewport, FileTreeModel& model) : m_model(model) {
        viewport->installEventFilter(this);
    }
    bool painted = false;
    QModelIndex parent;
    int wantedRows = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_model.rowCount(parent) >= wantedRows) {
            static_cast<QWidget*>(watched)->removeEventFilter(this);
            const bool result = QObject::eventFilter(watched, event);
            painted = true;
            return result;
        }
        return false;
    }

private:
    FileTreeModel& m_model;
};

// Ends the bench when `done` does not come true within a minute: what follows would measure
// nothing.
void waitFor(const std::function<bool()>& done, const char* what) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!done()) {
        std::fprintf(stderr, "waited a minute in vain for %s\n", what);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : bench::sized(5, 1);
    // 100,000 files flat and in 1,000 folders, a folder of 10,000 and a status of 10,000 (in
    // the short run, a fiftieth of each).
    const int flatFiles = bench::sized(100000, 2000);
    const int folders = bench::sized(1000, 20);
    const int wideFiles = bench::sized(10000, 200);

    QTemporaryDir dir; // private (0700)
    bench::isolateGit(dir.path());
    const QString flat = dir.path() + "/flat";
    const QString tree = dir.path() + "/tree";
    const QString wide = dir.path() + "/wide";
    std::printf("making folders...\n");
    makeFlat(flat, flatFiles);
    for (int f = 0; f < folders; ++f)
        makeFlat(QStringLiteral("%1/folder%2").arg(tree).arg(f), 100);
    makeFlat(wide + "/big", wideFiles);
    touch(wide + "/other.txt");

    UserDefaults defaults(dir.path() + "/preferences.ini");
    NoPanels panels;
    AppState state(defaults, &panels);
    // Connected before the tree's own handler: starts the clock when a status is published.
    QElapsedTimer statusClock;
    QObject::connect(&state.git(), &GitService::statusChanged, [&statusClock] { statusClock.start(); });
    FileTreeView view(state);
    // ...and this one after it: the redraw is finished within the publication.
    double statusRedraw = 0;
    QObject::connect(&state.git(), &GitService::statusChanged, [&] {
        view.list()->viewport()->repaint();
        statusRedraw = statusClock.nsecsElapsed() / 1e6;
    });
    view.resize(300, 900);
    view.show();
    FileTreeModel& model = *view.model();
    bench::StallMeter stalls;

    std::printf("\n%-44s %10s %10s\n", "", "median ms", "stall ms");
    for (const QString& folder : {flat, tree}) {
        std::vector<double> times;
        double stall = 0;
        for (int run = 0; run < runs; ++run) {
            state.setCurrentProject(std::nullopt);
            QCoreApplication::processEvents();
            PaintWatch watch(view.list()->viewport(), model);
            stalls.start();
            QElapsedTimer timer;
            timer.start();
            state.setCurrentProject(QUrl::fromLocalFile(folder));
            waitFor([&] { return watch.painted; }, "the rows painted");
            times.push_back(timer.nsecsElapsed() / 1e6);
            waitFor([&] { return model.pendingListings() == 0; }, "the listings");
            stall = std::max(stall, stalls.stop());
        }
        std::printf("%-44s %10.1f %10.1f\n",
                    qPrintable(QStringLiteral("project set -> rows painted (%1)")
                                   .arg(folder == flat ? QStringLiteral("flat %1").arg(flatFiles)
                                                       : QStringLiteral("%1 x 100").arg(folders))),
                    median(times), stall);
    }

    {
        std::vector<double> times;
        double stall = 0;
        state.setCurrentProject(QUrl::fromLocalFile(wide));
        waitFor([&] { return model.rowCount() == 2 && model.pendingListings() == 0; }, "the wide folder");
        const QModelIndex big = model.index(0, 0);
        for (int run = 0; run < runs; ++run) {
            view.list()->collapse(big);
            QCoreApplication::processEvents();
            PaintWatch watch(view.list()->viewport(), model);
            watch.parent = big;
            watch.wantedRows = wideFiles;
            stalls.start();
            QElapsedTimer timer;
            timer.start();
            view.list()->expand(big);
            waitFor([&] { return watch.painted; }, "the expanded folder painted");
            times.push_back(timer.nsecsElapsed() / 1e6);
            stall = std::max(stall, stalls.stop());
        }
        std::printf("%-44s %10.1f %10.1f\n",
                    qPrintable(QStringLiteral("%1-entry folder expanded -> painted").arg(wideFiles)),
                    median(times), stall);
    }

    {
        // 10,000 untracked files in a repository: a status of 10,000 entries.
        const QString repo = dir.path() + "/repo";
        makeFlat(repo, wideFiles, "untracked");
        git(repo, {"init", "-q"});
        state.setCurrentProject(QUrl::fromLocalFile(repo));
        waitFor([&] { return model.rowCount() == wideFiles && model.pendingListings() == 0; },
                "the repository");
        GitService& service = state.git();
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            // From an empty status (no repository) to the full one, so that every round publishes
            // a change.
            bench::awaitGit([&](auto done) { service.open(dir.path() + "/flat", done); });
            bench::awaitGit([&](auto done) { service.open(repo, done); });
            times.push_back(statusRedraw);
        }
        std::printf("%-44s %10.1f %10s\n",
                    qPrintable(QStringLiteral("%1-entry status change -> redrawn").arg(wideFiles)),
                    median(times), "");
        std::printf("  (status entries now: %lld)\n", static_cast<long long>(service.status().size()));
    }
    return 0;
}
