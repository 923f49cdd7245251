// Drives the real editor view offscreen with a 10,000-line and a 100,000-line Swift file
// and prints the median main-thread time of opening the file, of one typed character until
// the event loop is idle, and of the deferred re-colouring pass, plus the peak memory.
#include "BenchSupport.h"
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Core/Editor/ThemeManager.h"
#include "Services/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::idle;
using bench::median;
using bench::ms;
using bench::threadCpuMs;
using bench::typeCharacter;

QString swiftSource(int lines) {
    QString text;
    text.reserve(lines * 40);
    int line = 0; // every add() counts a line
    auto add = [&](const QString& s) {
        if (line < lines) {
            text += s;
            text += u'\n';
            ++line;
        }
    };
    for (int n = 0; n < lines; ++n) {
        add(QStringLiteral("// MARK: - Section %1").arg(n));
        add(QStringLiteral("/// Computes the value of item %1.").arg(n));
        add(QStringLiteral("func compute%1(_ input: Int, name: String) -> Double {").arg(n));
        add(QStringLiteral("    let message = \"Processing \\(name) number %1\"").arg(n));
        add(QStringLiteral("    var total: Double = 0.0"));
        add(QStringLiteral("    for index in 0..<input {"));
        add(QStringLiteral("        total += Double(index) * 1.5 // accumulate"));
        add(QStringLiteral("    }"));
        add(QStringLiteral("    print(message)"));
        add(QStringLiteral("    return total"));
        add(QStringLiteral("}"));
        add(QString());
    }
    return text;
}

void run(ThemeManager& themes, int lines) {
    const QString source = swiftSource(lines);
    KelvoEditorView view(themes);
    view.resize(1200, 900);
    view.show();
    idle();

    std::vector<double> openTimes;
    std::vector<double> openCpuTimes;
    std::vector<double> loadedTimes;
    DocumentPtr document;
    for (int trial = 0; trial < bench::sized(5, 2); ++trial) {
        // The previous document goes away first: closing it is not part of opening this one.
        view.setDocument(nullptr);
        document = std::make_shared<Document>(source, QUrl::fromLocalFile("/tmp/bench.swift"));
        idle();
        QElapsedTimer timer;
        const double cpu = threadCpuMs();
        timer.start();
        view.setDocument(document);
        idle(); // the first paint happens here
        openTimes.push_back(ms(timer));
        openCpuTimes.push_back(threadCpuMs() - cpu);
        // A long text goes on loading a part per turn of the event loop after its first page.
        while (view.container()->buffer()->isLoading())
            QCoreApplication::processEvents();
        loadedTimes.push_back(ms(timer));
        bench::awaitDeferredPass(*view.container()); // the whole-text colours of this open land now
    }

    EditorContainerView& container = *view.container();
    EditorTextView* text = container.textView();
    bench::caretToMiddle(*text, lines);
    idle();
    bench::awaitDeferredPass(container);

    // Scrolling repaints the gutter and the minimap (which draws a bar per line).
    std::vector<double> scrollTimes;
    for (int i = 0; i < bench::sized(11, 3); ++i) {
        QElapsedTimer timer;
        timer.start();
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->value() + (i % 2 ? 40 : -40));
        idle();
        scrollTimes.push_back(ms(timer));
    }

    std::vector<double> keyTimes;
    std::vector<double> keyCpuTimes;
    std::vector<double> passTimes;
    std::vector<double> passWall;
    for (int i = 0; i < bench::sized(21, 3); ++i) {
        QElapsedTimer timer;
        const double keyCpu = threadCpuMs();
        timer.start();
        typeCharacter(text, QChar(u'a' + i % 26));
        idle();
        keyTimes.push_back(ms(timer));
        keyCpuTimes.push_back(threadCpuMs() - keyCpu);
        // The pass colours on a worker thread: count the main thread's own time.
        const double cpu = threadCpuMs();
        timer.restart();
        bench::awaitDeferredPass(container);
        passWall.push_back(ms(timer));
        passTimes.push_back(threadCpuMs() - cpu);
    }
    std::printf("%7d lines: scroll %6.2f ms\n", lines, median(scrollTimes));
    std::printf(
        "%7d lines: open %7.2f ms (main-thread CPU %7.2f ms; every line in after %7.2f ms) | keystroke "
        "%6.3f ms (main-thread CPU %6.3f ms) | deferred pass"
        " %6.2f ms main-thread CPU, %6.2f ms until applied | peak memory %ld MiB\n",
        lines, median(openTimes), median(openCpuTimes), median(loadedTimes), median(keyTimes),
        median(keyCpuTimes), median(passTimes), median(passWall), bench::peakResidentKiB() / 1024);
    std::fflush(stdout);
    view.setDocument(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    QTemporaryDir root;
    UserDefaults defaults(root.path() + "/prefs.ini");
    ThemeManager themes(defaults, root.path() + "/Themes");
    std::printf(
        "editor view, median of 5 opens and 21 keystrokes (goals: 10k lines open < 150 ms,"
        " keystroke < 1 ms, pass < 16 ms; 100k lines open < 250 ms, keystroke < 2 ms, pass < 100 ms)\n");
    const int only = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    for (int lines : {bench::sized(10000, 500), bench::sized(100000, 5000)}) {
        if (only == 0 || only == lines)
            run(themes, lines);
    }
    return 0;
}
