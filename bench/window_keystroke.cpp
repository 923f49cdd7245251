// Types into the whole main window offscreen: a Python file inside a throw-away git repository
// opened as the project, with the toolbar, the sidebar's file tree and its git marks, the tab
// bar, the gutter, the minimap and the status bar all live. Prints, for a 50-line and a
// 138,000-line file, the median main-thread time of one typed character until the event loop
// is idle (painting included), the deferred pass that follows a burst of keys, and what the
// keystroke made the window read: characters of the text copied or scanned, lines coloured,
// minimap bars drawn. Goal: <= 2 ms at 138,000 lines and no more than 1.5x the 50-line figure.
// With "perf" as argument only the long file is typed into, many times, for a profiler.
#include "App/AppState.h"
#include "BenchSupport.h"
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorMinimapView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Features/SourceControl/GitHead.h"
#include "Features/SourceControl/GitService.h"
#include "Models/TextStatistics.h"
#include "Services/UserDefaults.h"
#include "Views/EditorArea/EditorArea.h"
#include "Views/MainWindow.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/StatusBar/DocumentLineCount.h"
#include "Views/TabBar/TabItemView.h"
#include "Views/WorkbenchView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <cstdio>
#include <vector>

namespace {

using bench::idle;
using bench::median;
using bench::ms;
using bench::threadCpuMs;
using bench::typeCharacter;

QString pythonSource(int lines) {
    const QString cycle[] = {QStringLiteral("class Widget%1:"),
                             QStringLiteral("    \"\"\"A widget, number %1.\"\"\""),
                             QStringLiteral("    def compute(self, item, n=0):"),
                             QStringLiteral("        total = item * 2  # add %1"),
                             QStringLiteral("        return self.scale(total, 'label')"),
                             QStringLiteral("")};
    QString text;
    text.reserve(lines * 36);
    for (int i = 0; i < lines; ++i) {
        text += QString(cycle[i % 6]).replace(QStringLiteral("%1"), QString::number(i / 6));
        text += u'\n';
    }
    return text;
}

struct Work {
    qint64 textCharacters = 0; // of the whole text, read back or compared
    qint64 scanned = 0;        // by the status bar's line count
    qint64 coloured = 0;       // lines coloured on the main thread
    qint64 bars = 0;           // minimap bars drawn
    qint64 headReads = 0;
    qint64 tabsBuilt = 0;
};

struct Figures {
    double keyCpu = 0;
    double keyWall = 0;
    double passCpu = 0;
    Work work; // per keystroke, summed over all of them
};

Figures typeInto(const QString& root, int lines, int keystrokes) {
    const QString repo = root + QStringLiteral("/repo%1").arg(lines);
    QDir().mkpath(repo);
    bench::writeFileOrExit(repo + "/main.py", pythonSource(lines).toUtf8());
    bench::writeFileOrExit(repo + "/helper.py", "print('helper')\n");
    bench::writeFileOrExit(repo + "/README.md", "# Bench\n");
    if (!bench::git(repo, {"init", "-q", "-b", "main"}) || !bench::git(repo, {"add", "."}) ||
        !bench::git(repo, {"commit", "-q", "-m", "start"}))
        std::exit(1);
    // Marks in the tree: a changed file and a new one.
    bench::writeFileOrExit(repo + "/helper.py", "print('helper, changed')\n");
    bench::writeFileOrExit(repo + "/notes.txt", "new\n");

    UserDefaults defaults(root + QStringLiteral("/prefs%1.ini").arg(lines));
    AppState state(defaults);
    MainWindow window(state, {});
    window.resize(1400, 900);
    window.show();
    idle();
    state.setCurrentProject(QUrl::fromLocalFile(repo));
    // The git service opens the repository when Source Control is first shown; back on the
    // Explorer, its rows carry the marks.
    auto* sidebar = qobject_cast<SidebarView*>(window.workbench()->sidebar());
    sidebar->setSelectedTab(SidebarTab::sourceControl);
    idle();
    bench::awaitGit([&](auto done) { state.git().open(repo, done); });
    sidebar->setSelectedTab(SidebarTab::files);
    idle();
    bench::openAndWait(state, QUrl::fromLocalFile(repo + "/main.py"));
    EditorContainerView& container = *window.workbench()->editorArea()->editor()->container();
    EditorTextView* text = container.textView();
    auto settle = [&] {
        while (container.buffer()->isLoading())
            QCoreApplication::processEvents();
        bench::awaitDeferredPass(container);
    };
    settle();
    bench::caretToMiddle(*text, lines);
    text->setFocus();
    // The first key makes the document modified (tab mark, title): that happens once.
    typeCharacter(text, QChar(u'x'));
    idle();
    settle();

    auto work = [&] {
        return Work{container.buffer()->mirror().charactersCopied(),
                    DocumentLineCount::charactersScanned(),
                    container.syntaxHighlighter().blocksExamined(),
                    container.minimapView()->barsDrawn(),
                    GitHead::headReads(),
                    TabItemView::tabsBuilt()};
    };
    Figures figures;
    std::vector<double> keyCpu, keyWall, passCpu;
    const Work before = work();
    for (int i = 0; i < keystrokes; ++i) {
        QElapsedTimer timer;
        const double cpu = threadCpuMs();
        timer.start();
        typeCharacter(text, QChar(u'a' + i % 26));
        idle();
        keyWall.push_back(ms(timer));
        keyCpu.push_back(threadCpuMs() - cpu);
        // The pass after a pause in typing, every fifth key.
        if (i % 5 == 4) {
            const double passStart = threadCpuMs();
            settle();
            passCpu.push_back(threadCpuMs() - passStart);
        }
    }
    const Work after = work();
    figures.keyCpu = median(keyCpu);
    figures.keyWall = median(keyWall);
    figures.passCpu = median(passCpu);
    figures.work = {after.textCharacters - before.textCharacters,
                    after.scanned - before.scanned,
                    after.coloured - before.coloured,
                    after.bars - before.bars,
                    after.headReads - before.headReads,
                    after.tabsBuilt - before.tabsBuilt};
    if (!state.currentDocument()->content().contains(QStringLiteral("abcde").left(keystrokes))) {
        std::fprintf(stderr, "typed text missing\n");
        std::exit(1);
    }
    return figures;
}

void print(int lines, int keystrokes, const Figures& f) {
    const double n = keystrokes;
    std::printf(
        "%7d lines: keystroke %6.3f ms main-thread CPU (%6.3f ms wall) | pass %7.2f ms main-thread CPU"
        " | per key: %.0f text characters copied, %.0f scanned, %.1f lines coloured, %.1f bars,"
        " %.1f HEAD reads, %.1f tabs built\n",
        lines, f.keyCpu, f.keyWall, f.passCpu, double(f.work.textCharacters) / n, double(f.work.scanned) / n,
        double(f.work.coloured) / n, double(f.work.bars) / n, double(f.work.headReads) / n,
        double(f.work.tabsBuilt) / n);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, root.path().toUtf8());
    bench::isolateGit(root.path());
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "perf") {
        print(138000, 400, typeInto(root.path(), 138000, 400));
        return 0;
    }
    // The short run's long file is still large enough to be read on a worker.
    const int keystrokes = bench::sized(41, 6);
    const int lines = bench::sized(138000, 32000);
    std::printf(
        "whole main window, median of %d keystrokes (goal: <= 2 ms at 138,000 lines, <= 1.5x 50 lines)\n",
        keystrokes);
    const Figures small = typeInto(root.path(), 50, keystrokes);
    print(50, keystrokes, small);
    const Figures large = typeInto(root.path(), lines, keystrokes);
    print(lines, keystrokes, large);
    std::printf("ratio %d / 50 lines: %.2fx\n", lines, small.keyCpu > 0 ? large.keyCpu / small.keyCpu : 0.0);
    return 0;
}
