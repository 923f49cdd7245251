// Opens a 10 MB Python file (KELVO_LARGE_FILE_MB sets another size) through the whole application state in
// the real main window offscreen and prints: the longest main-thread stall while opening (until the text
// is in and coloured), the time until the editor's first page is painted, the resident
// memory the open file adds, how that grows with edits, and where ten open/close cycles of
// the same file leave the resident memory. KELVO_STALL_TRACE=1 lists each turn over 10 ms on standard
// error, with its end on the monotonic clock (to find it in a profile recorded with that clock).
//
// Then, with a 12 MB file beside a small one: the longest stall of a tab switch to the large
// file, of Edit > Transform > UPPERCASE, of its undo and of Sort Lines; and in an 800,000-line
// file, twelve keys typed 250 ms apart: the longest stall, how long after the last key the
// colours of the whole text are back, and the resident memory before and after; and the
// longest stall while a modified 60 MB log changes on disk every 50 ms.
// KELVO_LARGE_FILE_SECTIONS picks sections (a comma list of open, switch, commands, typing,
// disk; all by default). KELVO_BENCH_SHORT=1 runs every section on small inputs and enforces no goal;
// otherwise a missed goal of the later sections ends the program with status 1.
#include "App/AppState.h"
#include "BenchSupport.h"
#include "Core/Editor/EditorBuffer.h"
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Features/Formatter/TextTransformer.h"
#include "Services/MemoryPolicy.h"
#include "Services/UserDefaults.h"
#include "Views/MainWindow.h"

#include <QApplication>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using bench::residentKiB;

QByteArray pythonSource(qsizetype bytes) {
    QByteArray text;
    text.reserve(bytes + 256);
    for (int n = 0; text.size() < bytes; ++n) {
        text += "class Greeter" + QByteArray::number(n) + ":\n";
        text += "    \"\"\"Says hello to item " + QByteArray::number(n) + ".\"\"\"\n";
        text += "    def greet(self, name: str) -> str:\n";
        text += "        # greet someone by name\n";
        text += "        message = f\"Hello, {name}!\" * 2\n";
        text += "        for index in range(10):\n";
        text += "            print(index, message, 3.14)\n";
        text += "        return message\n";
        text += "\n";
    }
    return text;
}

// Bytes the program holds on the heap (in use, not what the allocator keeps for later).
double liveHeapMiB() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}

double mib(long kib) {
    return double(kib) / 1024.0;
}

// A running event loop, as in the application: widgets retired with deleteLater() go, and
// what waits for a moment of idle (handing freed memory back) runs.
void settle(int milliseconds = 30) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct PaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

EditorContainerView* editorOf(MainWindow& window) {
    auto* editor = window.findChild<KelvoEditorView*>();
    return editor ? editor->container() : nullptr;
}

void waitForPasses(MainWindow& window) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000) {
        EditorContainerView* container = editorOf(window);
        if (!container || !container->isDeferredPassPending())
            break;
        container->startDeferredPassNow();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    settle();
}

// The longest the main thread went without getting back to its event loop: every step of
// the open below is one turn (or the synchronous open itself), timed.
struct StallMeter {
    double longest = 0; // ms
    int turns = 0;
    template <typename Step> void run(Step&& step) {
        QElapsedTimer turn;
        turn.start();
        step();
        const double took = double(turn.nsecsElapsed()) / 1e6;
        if (qEnvironmentVariableIsSet("KELVO_STALL_TRACE") && took > 10)
            std::fprintf(stderr, "turn %d: %.1f ms ending at %.6f\n", turns, took,
                         double(std::chrono::steady_clock::now().time_since_epoch().count()) / 1e9);
        ++turns;
        longest = std::max(longest, took);
    }
    // One timed turn of the event loop; when it found nothing to do, a millisecond's rest
    // (not timed), so the loop does not spin and take a core from the workers.
    void turn() {
        const double before = longest;
        QElapsedTimer timer;
        timer.start();
        run([] { QCoreApplication::processEvents(); });
        if (timer.nsecsElapsed() < 200000 && longest == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Opens the file and returns the milliseconds until the editor painted its first page; with
// `loaded`, also those until every line of it is in the editor; with `stalls`, the turns of
// the main thread are timed until the text is in and its colouring passes are done.
double open(AppState& state, MainWindow& window, const QUrl& url, double* loaded = nullptr,
            StallMeter* stalls = nullptr) {
    StallMeter own;
    StallMeter& meter = stalls ? *stalls : own;
    QElapsedTimer timer;
    timer.start();
    meter.run([&] { state.openFile(url); });
    // A large file is read on a worker: the window turns until its tab is there.
    auto shown = [&] { return state.currentDocument() && state.currentDocument()->fileURL() == url; };
    while (!shown() && timer.elapsed() < 120000)
        meter.turn();
    meter.run([] { QCoreApplication::processEvents(); });
    EditorContainerView* container = editorOf(window);
    if (!container)
        return -1;
    PaintWatch watch;
    container->textView()->viewport()->installEventFilter(&watch);
    while (!watch.painted && timer.elapsed() < 120000)
        meter.turn();
    container->textView()->viewport()->removeEventFilter(&watch);
    const double painted = double(timer.nsecsElapsed()) / 1e6;
    while (loaded && container->buffer()->isLoading())
        meter.turn();
    if (loaded)
        *loaded = double(timer.nsecsElapsed()) / 1e6;
    // The passes that colour the whole text and find its folds, applied on this thread.
    while (stalls && container->isDeferredPassPending() && timer.elapsed() < 120000)
        meter.turn();
    return painted;
}

void type(QWidget* target, QChar c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

bool sectionWanted(const char* name) {
    if (!qEnvironmentVariableIsSet("KELVO_LARGE_FILE_SECTIONS"))
        return true;
    return qEnvironmentVariable("KELVO_LARGE_FILE_SECTIONS").split(u',').contains(QLatin1String(name));
}

// Turns the event loop (each turn timed) until `done` holds, then for `quietMs` more, so work
// posted after it (colours applied a slice at a time, a pass's results) is timed too.
template <typename Done>
void turnUntil(StallMeter& meter, Done done, int quietMs = 300, int limitMs = 120000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        meter.turn();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs)
        meter.turn();
}

struct Goals {
    bool missed = false;
    void check(const char* what, double value, double goal) {
        const bool met = value <= goal;
        std::printf("%-44s %8.1f ms (goal: at most %.0f ms)%s\n", what, value, goal, met ? "" : "  MISSED");
        missed = missed || !met;
    }
};

// The whole text of the editor changed (a command, its undo) and its colouring is done.
// (A long text's replacement, and its undo, swap in another text document.)
struct ChangeWatch {
    EditorBuffer* buffer;
    QTextDocument* text;
    bool edited = false;
    QMetaObject::Connection connection;
    explicit ChangeWatch(EditorBuffer* buffer) : buffer(buffer), text(buffer->textDocument()) {
        connection =
            QObject::connect(text, &QTextDocument::contentsChange, [this](int, int, int) { edited = true; });
    }
    ~ChangeWatch() { QObject::disconnect(connection); }
    bool changed() const { return edited || buffer->textDocument() != text; }
};

// A tab switch to the large file and back, the whole-text commands and an undo, timed turn by turn.
void switchAndCommands(AppState& state, MainWindow& window, const QString& folder, qint64 bytes,
                       Goals& goals) {
    const QString bigPath = folder + "/switch-big.py";
    const QString smallPath = folder + "/switch-small.py";
    if (!bench::writeFile(bigPath, pythonSource(qsizetype(bytes))) ||
        !bench::writeFile(smallPath, pythonSource(2000)))
        std::exit(1);
    const QUrl big = QUrl::fromLocalFile(bigPath);
    open(state, window, QUrl::fromLocalFile(smallPath));
    open(state, window, big);
    waitForPasses(window);
    const int bigIndex = int(state.documents().size()) - 1;
    const int smallIndex = bigIndex - 1;
    double switchStall = 0;
    for (int round = 0; round < 4; ++round) {
        state.setCurrentDocumentIndex(smallIndex);
        settle(200);
        StallMeter meter;
        meter.run([&] { state.setCurrentDocumentIndex(bigIndex); });
        EditorContainerView* container = editorOf(window);
        PaintWatch watch;
        container->textView()->viewport()->installEventFilter(&watch);
        turnUntil(meter, [&] { return watch.painted && !container->isDeferredPassPending(); });
        container->textView()->viewport()->removeEventFilter(&watch);
        switchStall = std::max(switchStall, meter.longest);
    }
    std::printf("%.0f MB file (%lld bytes) beside a small one:\n", double(bytes) / 1e6,
                static_cast<long long>(bytes));
    goals.check("longest stall of a switch to its tab", switchStall, 50);

    EditorContainerView* container = editorOf(window);
    auto command = [&](const char* what, auto&& run) {
        ChangeWatch watch(container->buffer());
        StallMeter meter;
        QElapsedTimer timer;
        timer.start();
        meter.run(run);
        turnUntil(meter, [&] { return watch.changed() && !container->isDeferredPassPending(); });
        std::printf("  %s: text changed after %.0f ms\n", what, bench::ms(timer) - 300);
        goals.check(what, meter.longest, 100);
    };
    container->textView()->setFocus();
    command("longest stall of UPPERCASE", [&] { state.transformText(TextTransform::upperCase); });
    command("longest stall of its undo (Ctrl+Z)", [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::sendEvent(container->textView(), &press);
        QCoreApplication::sendEvent(container->textView(), &release);
    });
    command("longest stall of Sort Lines", [&] { state.sortLines(true); });
}

// The resident memory, read at most every 20 ms (reading it takes a while).
long sampledResidentKiB() {
    static QElapsedTimer since;
    static long last = 0;
    if (!since.isValid() || since.elapsed() >= 20) {
        last = residentKiB();
        since.restart();
    }
    return last;
}

// Writes `text` to `path`, opens it, waits for its colours and gives its text view the keyboard.
EditorTextView* openWritten(AppState& state, MainWindow& window, const QString& path,
                            const QByteArray& text) {
    if (!bench::writeFile(path, text))
        std::exit(1);
    open(state, window, QUrl::fromLocalFile(path));
    waitForPasses(window);
    EditorTextView* view = editorOf(window)->textView();
    view->setFocus();
    return view;
}

// Twelve keys 250 ms apart in a long file: the colouring passes each pause starts must not pile up.
void typingWithPauses(AppState& state, MainWindow& window, const QString& folder, int lines, Goals& goals) {
    QByteArray text;
    text.reserve(qsizetype(lines) * 40);
    for (int n = 0; n < lines; ++n)
        text += "    value_" + QByteArray::number(n) + " = \"text\"  # line\n";
    EditorTextView* view = openWritten(state, window, folder + "/typing.py", text);
    EditorContainerView* container = editorOf(window);
    bench::caretToMiddle(*view, lines);
    settle(300);
    const long before = residentKiB();
    long most = before;
    StallMeter meter;
    for (int key = 0; key < 12; ++key) {
        meter.run([&] { type(view, QChar(u'a' + key)); });
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 250) {
            meter.turn();
            most = std::max(most, sampledResidentKiB());
        }
    }
    QElapsedTimer afterLast;
    afterLast.start();
    afterLast.restart();
    while (container->isDeferredPassPending() && afterLast.elapsed() < 600000) {
        meter.turn();
        most = std::max(most, sampledResidentKiB());
    }
    // (The last key came 250 ms before the clock started.)
    const double colours = bench::ms(afterLast) + 250;
    settle(500);
    const long after = residentKiB();
    std::printf("%d lines (%lld bytes), twelve keys 250 ms apart:\n", lines,
                static_cast<long long>(text.size()));
    goals.check("longest stall while typing", meter.longest, 50);
    std::printf("resident before %.1f MiB, at most %.1f MiB while typing, %.1f MiB after (%+.1f)\n",
                mib(before), mib(most), mib(after), mib(after - before));
    goals.check("whole-text colours after the last key", colours, 2000);
}

// A modified 60 MB log that another program appends a line to every 50 ms: the window looks at
// each change (the file is read and hashed beside it) and keeps answering.
void diskChanges(AppState& state, MainWindow& window, const QString& folder, qsizetype bytes, Goals& goals) {
    QByteArray text;
    text.reserve(bytes + 100);
    for (int n = 0; text.size() < bytes; ++n)
        text += "2026-12-16 10:00:00 INFO request " + QByteArray::number(n) + " served in 12 ms\n";
    const QString path = folder + "/server.log";
    EditorTextView* view = openWritten(state, window, path, text);
    type(view, u'x'); // modified: the text stays, the window notes the file changed
    settle(300);
    const DocumentPtr document = state.currentDocument();
    // The other program writes on a thread of its own: its writes may wait for the disk, and
    // that wait is not the window's.
    std::atomic_int appended{0};
    std::thread writer([&path, &appended] {
        QFile log(path);
        if (!log.open(QIODevice::Append))
            return;
        for (; appended < 60; ++appended) {
            log.write("2026-12-16 10:00:01 INFO one more line\n");
            log.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000 || appended < 60)
        meter.turn();
    writer.join();
    // The looks already on their way come back.
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 1000)
        meter.turn();
    std::printf(
        "%lld-byte log, modified, a line appended every 50 ms for 3 s (%d lines); changed on disk: %s\n",
        static_cast<long long>(text.size()), appended.load(), document->changedOnDisk() ? "yes" : "no");
    goals.check("longest stall while it changes on disk", meter.longest, 50);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::offscreenUnlessSet();
    MemoryPolicy::returnLargeBlocksToTheSystem(); // as the application does
    QApplication app(argc, argv);
    QTemporaryDir root;
    const QString path = root.path() + "/big.py";
    // Other sizes find the largest file the editor handles well (memory a small multiple of it).
    const bool shortRun = bench::shortMode();
    const qint64 megabytes = qEnvironmentVariableIsSet("KELVO_LARGE_FILE_MB")
                                 ? qEnvironmentVariable("KELVO_LARGE_FILE_MB").toLongLong()
                             : shortRun ? 1
                                        : 10;
    const QByteArray bytes = pythonSource(qsizetype(megabytes * 1000 * 1000));
    if (!bench::writeFile(path, bytes))
        return 1;
    UserDefaults defaults(root.path() + "/prefs.ini");
    AppState state(defaults);
    MainWindow window(state, {});
    window.resize(1400, 900);
    window.show();
    settle();
    Goals goals;
    // The sections after the open, each on files of its own.
    auto laterSections = [&] {
        if (sectionWanted("switch") || sectionWanted("commands"))
            switchAndCommands(state, window, root.path(), shortRun ? 1000 * 1000 : 12 * 1000 * 1000, goals);
        if (sectionWanted("typing"))
            typingWithPauses(state, window, root.path(), shortRun ? 20000 : 800000, goals);
        if (sectionWanted("disk"))
            diskChanges(state, window, root.path(), shortRun ? 2 * 1000 * 1000 : 60 * 1000 * 1000, goals);
        return goals.missed && !shortRun ? 1 : 0;
    };
    if (!sectionWanted("open"))
        return laterSections();
    const long before = residentKiB();
    const QUrl url = QUrl::fromLocalFile(path);

    double loaded = 0;
    StallMeter stalls;
    const double painted = open(state, window, url, &loaded, &stalls);
    std::printf("longest main-thread stall while opening %.1f ms (goal: at most 50 ms)\n", stalls.longest);
    if (qEnvironmentVariableIsSet("KELVO_FIRST_PAGE_ONLY")) { // to profile the open alone
        std::printf("first page painted %8.1f ms\n", painted);
        return 0;
    }
    QElapsedTimer passes;
    passes.start();
    waitForPasses(window);
    const double colouredMs = bench::ms(passes);
    const long opened = residentKiB();
    const double liveOpened = liveHeapMiB();

    EditorContainerView* container = editorOf(window);
    EditorTextView* text = container->textView();
    text->setFocus();
    long afterEdits[3] = {};
    double saveMs[3] = {};
    double typeMs = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) {
            QTextCursor cursor = text->textCursor();
            cursor.setPosition(
                int((qint64(text->document()->characterCount() - 1) * (i * 7 + round + 1)) / 150));
            text->setTextCursor(cursor);
            QElapsedTimer keystroke;
            keystroke.start();
            type(text, QChar(u'a' + i));
            QCoreApplication::processEvents();
            typeMs = std::max(typeMs, bench::ms(keystroke));
        }
        waitForPasses(window);
        // The save's turns, from Save until the file is written (beside the window).
        StallMeter save;
        save.run([&] { state.saveCurrentDocument(); });
        while (state.isSaving(state.currentDocument()))
            save.turn();
        saveMs[round] = save.longest;
        afterEdits[round] = residentKiB();
    }
    const std::weak_ptr<Document> closed = state.currentDocument();
    // A large text is written beside the window: the last save ends before the tab closes.
    QElapsedTimer saving;
    saving.start();
    while (state.isSaving(state.currentDocument()) && saving.elapsed() < 60000)
        settle(10);
    state.closeTab(0);
    settle(500);
    if (!closed.expired())
        std::printf("the closed document is still held (%ld owners)\n", closed.use_count());
    long afterClose[10] = {};
    afterClose[0] = residentKiB();
    const int cycles = qEnvironmentVariableIsSet("KELVO_LARGE_FILE_CYCLES")
                           ? std::clamp(qEnvironmentVariableIntValue("KELVO_LARGE_FILE_CYCLES"), 1, 10)
                       : shortRun ? 2
                                  : 10;
    for (int cycle = 1; cycle < cycles; ++cycle) {
        open(state, window, url);
        waitForPasses(window);
        state.closeTab(0);
        settle(500);
        afterClose[cycle] = residentKiB();
    }

    std::printf(
        "%lld MB Python file (%lld bytes) through the main window (goals: first page < 1 s, added"
        " memory < 200 MB and flat with edits, ten open/close cycles end within 10 MB of the first)\n",
        static_cast<long long>(megabytes), static_cast<long long>(bytes.size()));
    std::printf("first page painted %8.1f ms (every line in after %.1f ms) | resident before %6.1f MiB, open "
                "%6.1f MiB (+%5.1f; heap in use %.1f MiB)\n",
                painted, loaded, mib(before), mib(opened), mib(opened - before), liveOpened);
    std::printf("after 20, 40, 60 edits (saved each time): %6.1f, %6.1f, %6.1f MiB\n", mib(afterEdits[0]),
                mib(afterEdits[1]), mib(afterEdits[2]));
    std::printf("whole text coloured after %.1f ms | slowest keystroke %.1f ms | longest stall of saves "
                "%.1f, %.1f, %.1f ms | "
                "peak resident %.1f MiB\n",
                colouredMs, typeMs, saveMs[0], saveMs[1], saveMs[2], mib(bench::peakResidentKiB()));
    std::printf("after closing, cycles 1..%d:", cycles);
    for (int cycle = 0; cycle < cycles; ++cycle)
        std::printf(" %.1f", mib(afterClose[cycle]));
    std::printf(" MiB | last - first %+.1f MiB\n", mib(afterClose[cycles - 1] - afterClose[0]));
    std::printf("added memory while open: %.1f times the file\n",
                (mib(opened - before) * 1024.0 * 1024.0) / double(bytes.size()));
    return laterSections();
}
