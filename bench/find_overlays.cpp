// Drives the real main window offscreen on a 10 MB, 170,000-line plain-text document and
// prints the medians of: a find query until its count shows and the first match is selected
// (literal "compute" ignoring case, regex \bval\w*, literal "e"), the longest main-thread
// stall while those searches run, a scroll step with every match highlighted, Replace All
// of 100,000 matches and its undo, and go to line 150,000 until the event loop is idle.
// Then, on a 4.9 MB Python file of 138,066 short lines, Replace All of "self" (22,999
// matches, one line in six) and its undo, checking that each is one undo step and that the
// text comes back to the byte.
#include "App/AppState.h"
#include "BenchSupport.h"
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Core/Editor/MatchHighlights.h"
#include "Features/Find/FindSearch.h"
#include "Services/UserDefaults.h"
#include "Views/EditorArea/EditorArea.h"
#include "Views/MainWindow.h"
#include "Views/OverlayLayer.h"
#include "Views/Overlays/GoToLineView.h"
#include "Views/Overlays/SearchOverlay.h"
#include "Views/WorkbenchView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::idle;
using bench::median;
using bench::ms;
using bench::threadCpuMs;

using Overlay = MainWindowLayout::Overlay;

// The sizes of the two texts (in the short run, small ones that keep their shape).
int lineCount() {
    return bench::sized(170000, 18700); // over 1 MB: read on a worker
}
int pythonLines() {
    return bench::sized(138066, 2766);
}
int pythonSelfLines() {
    return bench::sized(22999, 400);
}

// About 62 characters a line: "compute" once (170,000), "val..." once, four "e", and
// "alpha" on 100,000 of the lines.
// 138,066 lines of about 35 characters, "self" on 22,999 of them: a Python file of the shape
// where each replaced match sits on a line of its own.
QString pythonText() {
    const int lines = pythonLines();
    const int selfLines = pythonSelfLines();
    const QString cycle[] = {QStringLiteral("        self.total_%1 += item * 2  # add"),
                             QStringLiteral("        result = compute(item, %2, 'label')"),
                             QStringLiteral("        if result > %2:"),
                             QStringLiteral("            return \"value %1\""),
                             QStringLiteral("    def step_%1(other, item, n=0):"),
                             QStringLiteral("        print(result, n, other)")};
    const QString withoutSelf = QStringLiteral("        other.total_%1 += item * 2  # add");
    QString text;
    text.reserve(lines * 37);
    for (int i = 0; i < lines; ++i) {
        const QString& line = i % 6 == 0 && i / 6 >= selfLines ? withoutSelf : cycle[i % 6];
        text += QString(line)
                    .replace(QStringLiteral("%1"), QString::number(i / 6))
                    .replace(QStringLiteral("%2"), QString::number(i % 977));
        text += u'\n';
    }
    return text;
}

QString documentText() {
    QString text;
    text.reserve(lineCount() * 64);
    for (int i = 0; i < lineCount(); ++i) {
        const bool alpha = i % 17 < 10;
        text += QStringLiteral("    let val%1 = Compute(data%2) + offset; // add %3 step\n")
                    .arg(i)
                    .arg(i % 977)
                    .arg(alpha ? QStringLiteral("alpha") : QStringLiteral("gamma"));
    }
    return text;
}

struct Bench {
    QTemporaryDir dir;
    UserDefaults defaults{dir.path() + "/prefs.ini"};
    AppState state{defaults};
    MainWindow window{state, {}};
    double longestStall = 0;
    double longestStallCpu = 0;

    EditorTextView& textView() {
        return *window.workbench()->editorArea()->editor()->container()->textView();
    }

    SearchOverlay& search() {
        return *static_cast<SearchOverlay*>(window.workbench()->overlay(Overlay::search)->panel());
    }

    // Runs `step`, then the event loop until `done` holds. The longest single stretch of
    // main-thread work (the step itself, or one wake-up of the loop until it would sleep
    // again) goes into longestStall, in wall time and in the main thread's CPU time.
    double timeUntil(const std::function<void()>& step, const std::function<bool()>& done) {
        QElapsedTimer total;
        total.start();
        QElapsedTimer turn;
        double cpu = 0;
        auto begin = [&] {
            turn.restart();
            cpu = threadCpuMs();
        };
        int turns = 0;
        auto end = [&] {
            ++turns;
            longestStall = std::max(longestStall, ms(turn));
            longestStallCpu = std::max(longestStallCpu, threadCpuMs() - cpu);
        };
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const auto awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, begin);
        const auto asleep = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, end);
        begin();
        step();
        end();
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (qEnvironmentVariableIsSet("BENCH_DEBUG"))
            std::printf("turns: %d\n", turns);
        QObject::disconnect(awake);
        QObject::disconnect(asleep);
        return ms(total);
    }

    double query(const QString& text, bool regex) {
        SearchOverlay& s = search();
        s.findField()->clear();
        s.regexToggle()->setChecked(regex);
        idle();
        // From the top each time, so the same first match is selected.
        QTextCursor top = textView().textCursor();
        top.setPosition(0);
        textView().setTextCursor(top);
        return timeUntil([&] { s.findField()->setText(text); },
                         [&] { return !s.isSearching() && s.currentIndex() >= 0; });
    }
};

// Replace All of "self" by "this" in the Python file, and its undo, three times. False when
// the text is not what it should be.
bool replaceInPython(Bench& b) {
    const QString original = pythonText();
    const QString path = b.dir.path() + "/big.py";
    bench::writeFileOrExit(path, original.toUtf8());
    bench::openAndWait(b.state, QUrl::fromLocalFile(path));
    EditorTextView& text = b.textView();
    EditorContainerView& container = *b.window.workbench()->editorArea()->editor()->container();
    bench::awaitDeferredPass(container);
    std::printf("python file %.1f MB, %d lines\n", double(QFileInfo(path).size()) / 1e6,
                text.document()->blockCount());
    b.state.setShowSearch(true);
    b.state.setSearchMode(SearchMode::replace);
    idle();
    QString expected = original;
    expected.replace(QStringLiteral("self"), QStringLiteral("this"));

    std::vector<double> replaceTimes, replaceCpu, undoTimes, undoCpu, passTimes;
    bool exact = true;
    for (int i = 0; i < bench::sized(3, 1); ++i) {
        b.query("self", false);
        const int found = b.search().matchCount();
        b.search().replaceField()->setText("this");
        QElapsedTimer timer;
        double cpu = threadCpuMs();
        timer.start();
        b.search().replaceAll();
        idle();
        replaceTimes.push_back(ms(timer));
        replaceCpu.push_back(threadCpuMs() - cpu);
        const bool replaced = b.state.currentDocument()->content() == expected;
        timer.restart();
        bench::awaitDeferredPass(container); // the colours and fold regions of the new text
        passTimes.push_back(ms(timer));
        cpu = threadCpuMs();
        timer.restart();
        text.undo();
        idle();
        undoTimes.push_back(ms(timer));
        undoCpu.push_back(threadCpuMs() - cpu);
        // One step: a single undo brings the opened text back, and nothing is left to undo.
        const bool restored = b.state.currentDocument()->content() == original;
        const bool oneStep = !text.document()->isUndoAvailable();
        exact = exact && replaced && restored && oneStep;
        if (i == 0)
            std::printf("replace all in python: %d matches, %s, text %s after it, %s after undo\n", found,
                        oneStep ? "one undo step" : "MORE THAN ONE UNDO STEP", replaced ? "exact" : "WRONG",
                        restored ? "exact" : "WRONG");
        bench::awaitDeferredPass(container);
    }
    std::printf(
        "replace all of %d on short lines %8.1f ms, main-thread CPU %8.1f ms (goal <= 500 ms);"
        " undo %8.1f ms, main-thread CPU %8.1f ms (goal <= 500 ms); colours and folds after %8.1f ms\n",
        pythonSelfLines(), median(replaceTimes), median(replaceCpu), median(undoTimes), median(undoCpu),
        median(passTimes));
    return exact;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    Bench b;
    // "python": only the Replace All on the Python file.
    if (argc > 1 && QByteArray(argv[1]) == "python") {
        b.window.resize(1400, 900);
        b.window.show();
        return replaceInPython(b) ? 0 : 1;
    }
    const QString path = b.dir.path() + "/big.txt";
    bench::writeFileOrExit(path, documentText().toUtf8());
    b.window.resize(1400, 900);
    b.window.show();
    bench::openAndWait(b.state, QUrl::fromLocalFile(path));
    // A long text is taken in a part per turn of the event loop after its first page.
    while (b.window.workbench()->editorArea()->editor()->container()->buffer()->isLoading())
        QCoreApplication::processEvents();
    const int rounds = bench::sized(5, 1);
    std::printf("find overlays on %.1f MB, %d lines (medians of 5)\n", double(QFileInfo(path).size()) / 1e6,
                b.textView().document()->blockCount());

    b.state.setShowSearch(true);
    b.state.setSearchMode(SearchMode::replace);
    idle();

    struct Query {
        const char* name;
        QString text;
        bool regex;
        double goal;
    };
    const Query queries[] = {{"\"compute\" ignoring case", "compute", false, 40},
                             {"regex \\bval\\w*", "\\bval\\w*", true, 80},
                             {"\"e\"", "e", false, 150}};
    for (const Query& q : queries) {
        // The search alone, on this thread, over the same text.
        std::vector<double> alone;
        Find::Snapshot snapshot;
        snapshot.text = b.state.currentDocument()->content();
        for (int i = 0; i < rounds; ++i) {
            std::atomic<bool> cancelled = false;
            size_t found = 0;
            const double cpu = threadCpuMs();
            Find::findAll(snapshot, Find::Matcher({q.text, q.regex, false}), cancelled,
                          [&](MatchChunk&& batch) { found += batch.size(); });
            alone.push_back(threadCpuMs() - cpu);
        }
        std::printf("search alone %-26s %8.1f ms of CPU\n", q.name, median(alone));
        std::vector<double> times;
        b.longestStall = 0;
        b.longestStallCpu = 0;
        for (int i = 0; i < rounds; ++i)
            times.push_back(b.query(q.text, q.regex));
        std::printf("query %-26s %8.1f ms until \"%s\" (goal <= %.0f ms); longest main-thread stall %5.1f ms,"
                    " %5.1f ms of its CPU (goal <= 10 ms)\n",
                    q.name, median(times), qPrintable(b.search().resultLabel()->text()), q.goal,
                    b.longestStall, b.longestStallCpu);
    }

    // Scrolling with 680,000 matches highlighted, and the same without the panel's highlights.
    EditorTextView& text = b.textView();
    text.verticalScrollBar()->setValue(text.verticalScrollBar()->maximum() / 2);
    idle();
    auto scrollStep = [&] {
        std::vector<double> scrolls;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer timer;
            timer.start();
            text.verticalScrollBar()->setValue(text.verticalScrollBar()->value() + (i % 2 ? 3 : -3));
            idle();
            scrolls.push_back(ms(timer));
        }
        return median(scrolls);
    };
    b.search().findField()->setText("zzzz");
    idle();
    const double withoutHighlights = scrollStep();
    b.query("e", false);
    text.verticalScrollBar()->setValue(text.verticalScrollBar()->maximum() / 2);
    idle();
    const MatchHighlights* shown = text.matchHighlights();
    const double withHighlights = scrollStep();
    const quint64 visited = shown ? shown->visited : 0;
    std::printf("scroll step with %zu highlights %8.2f ms (goal <= 4 ms); %llu ranges painted in 21 steps;"
                " %.2f ms with the panel open and nothing found\n",
                shown ? shown->ranges.size() : 0, withHighlights, (unsigned long long)visited,
                withoutHighlights);

    // Replace All of 100,000 matches, and its undo.
    std::vector<double> replaceTimes;
    std::vector<double> undoTimes;
    for (int i = 0; i < bench::sized(3, 1); ++i) {
        b.query("alpha", false);
        const int found = b.search().matchCount();
        b.search().replaceField()->setText("beta");
        QElapsedTimer timer;
        timer.start();
        b.search().replaceAll();
        idle();
        replaceTimes.push_back(ms(timer));
        if (i == 0)
            std::printf("replace all: %d matches, document modified: %s\n", found,
                        b.state.currentDocument()->isModified() ? "yes" : "no");
        timer.restart();
        text.undo();
        idle();
        undoTimes.push_back(ms(timer));
    }
    std::printf("replace all of %d %8.1f ms (goal <= 1500 ms); undo %8.1f ms (goal <= 1500 ms)\n",
                lineCount() / 17 * 10, median(replaceTimes), median(undoTimes));
    b.state.setShowSearch(false);
    idle();
    std::printf("scroll step without the find panel %8.2f ms (what the editor itself takes)\n", scrollStep());

    std::vector<double> jumps;
    const int farLine = lineCount() / 17 * 15;
    for (int i = 0; i < 5; ++i) {
        b.state.setShowGoToLine(true);
        idle();
        auto& go = *static_cast<GoToLineView*>(b.window.workbench()->overlay(Overlay::goToLine)->panel());
        go.field()->setText(QString::number(i % 2 ? farLine / 7 : farLine));
        QElapsedTimer timer;
        timer.start();
        go.submit();
        idle();
        if (i % 2 == 0)
            jumps.push_back(ms(timer));
    }
    std::printf("go to line %d %8.2f ms until idle (goal <= 16 ms); caret on line %d\n", farLine,
                median(jumps), text.textCursor().blockNumber() + 1);
    return replaceInPython(b) ? 0 : 1;
}
