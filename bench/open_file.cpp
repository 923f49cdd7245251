// Opening a 10 MB UTF-8 file through AppState::openFile (goal: under 100 ms).
#include "App/AppState.h"
#include "App/FilePanels.h"
#include "Services/AppPaths.h"
#include "Services/Console.h"
#include "Services/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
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
    auto dir = AppPaths::makePrivateTemporaryDirectory("bench-open-file");
    const QString path = dir->filePath("large.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(makeText(10 * 1024 * 1024)) < 0)
        return 1;
    file.close();

    SystemLog::setSink([](const QString&) {});
    UserDefaults defaults(dir->filePath("defaults.ini"));
    NoPanels panels;
    AppState state(defaults, &panels);
    const QUrl url = QUrl::fromLocalFile(path);

    std::vector<double> ms;
    for (int run = 0; run < 15; ++run) {
        state.closeAllTabs();
        QElapsedTimer timer;
        timer.start();
        state.openFile(url);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (state.documents().size() != 1)
            return 1;
    }
    // The first open also pays for fresh memory pages; later ones reuse freed memory.
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    printf("open 10 MB UTF-8 file (%lld bytes, %lld characters): first %.1f ms, median %.1f ms, min %.1f ms, "
           "max %.1f ms (goal < 100 ms)\n",
           qlonglong(QFile(path).size()), qlonglong(state.currentDocument()->content().size()), first,
           ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
