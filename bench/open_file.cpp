// Opening a 10 MB UTF-8 file through AppState::openFile until its tab is there (goal: under
// 100 ms), and the longest the window's thread was busy at a time meanwhile (a file this
// large is read on a worker).
#include "App/AppState.h"
#include "App/FilePanels.h"
#include "BenchSupport.h"
#include "Services/Console.h"
#include "Services/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class NoPanels : public FilePanels {
public:
    QList<QUrl> chooseFilesAndFolders() override { return {}; }
    std::optional<QUrl> chooseSaveLocation() override { return std::nullopt; }
    UnsavedChangesAnswer askToSaveChanges(const QString&) override { return UnsavedChangesAnswer::cancel; }
};

QByteArray makeText(qsizetype bytes) {
    const QByteArray lines[] = {
        "    let value = compute(index, \"naïve café\") // ümlauts and ß\n",
        "def handler(event):  # 日本語のコメント\n",
        "\tconsole.log(`emoji 😀 ${count}`);\r\n",
        "plain ASCII line with some words in it to make it longer than the others\n",
    };
    QByteArray text;
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i)
        text += lines[i % 4];
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto dir = bench::makePrivateFolder("bench-open-file");
    const QString path = dir->filePath("large.txt");
    // The short run's file is still large enough to be read on a worker.
    const qsizetype megabytes = bench::sized(10, 2);
    bench::writeFileOrExit(path, makeText(megabytes * 1024 * 1024));

    SystemLog::setSink([](const QString&) {});
    UserDefaults defaults(dir->filePath("defaults.ini"));
    NoPanels panels;
    AppState state(defaults, &panels);
    const QUrl url = QUrl::fromLocalFile(path);

    std::vector<double> ms;
    std::vector<double> longestStalls;
    bench::StallMeter stalls;
    for (int run = 0; run < bench::sized(15, 2); ++run) {
        state.closeAllTabs();
        QElapsedTimer timer;
        timer.start();
        stalls.start();
        bench::openAndWait(state, url);
        ms.push_back(bench::ms(timer));
        longestStalls.push_back(stalls.stop());
        if (state.documents().size() != 1)
            return 1;
    }
    // The first open also pays for fresh memory pages; later ones reuse freed memory.
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    printf("open %lld MB UTF-8 file (%lld bytes, %lld characters) until its tab is there: first %.1f ms, "
           "median %.1f ms, min %.1f ms, max %.1f ms (goal < 100 ms); longest main-thread stall median %.1f "
           "ms\n",
           qlonglong(megabytes), qlonglong(QFile(path).size()),
           qlonglong(state.currentDocument()->content().size()), first, ms[ms.size() / 2], ms.front(),
           ms.back(), bench::median(longestStalls));
    return 0;
}
