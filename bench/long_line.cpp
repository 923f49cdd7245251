// Opens a file of one 1,048,576-character line (minified JavaScript) in the real editor view
// offscreen and prints: the time until its first page is painted, the median time of a typed
// character (at the start and in the middle of the line) until the event loop is idle, the
// CPU the idle editor uses while its caret blinks, and whether the text saved after the
// edits were undone is byte for byte the file.
#include "BenchSupport.h"
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Core/Editor/ThemeManager.h"
#include "Services/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::idle;
using bench::median;
using bench::ms;
using bench::processCpuMs;
using bench::typeCharacter;

QString minifiedLine(qsizetype lineLength) {
    const QString piece =
        QStringLiteral("var a%1=function(b,c){return b+\"x\"*c/2;};if(a%1>3){a%1(1,[2,3])}");
    QString line;
    line.reserve(lineLength + 128);
    for (int i = 0; line.size() < lineLength; ++i)
        line += piece.arg(i);
    line.truncate(lineLength);
    return line;
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    QTemporaryDir root;
    UserDefaults defaults(root.path() + "/prefs.ini");
    ThemeManager themes(defaults, root.path() + "/Themes");
    const qsizetype lineLength = bench::sized(qsizetype(1048576), qsizetype(20000));
    const QString line = minifiedLine(lineLength);

    KelvoEditorView view(themes);
    view.resize(1200, 900);
    view.show();
    view.activateWindow();
    idle();
    EditorContainerView& container = *view.container();
    EditorTextView* text = container.textView();
    PaintCounter painted;
    text->viewport()->installEventFilter(&painted);

    auto document = std::make_shared<Document>(line, QUrl::fromLocalFile(root.path() + "/app.min.js"));
    QElapsedTimer timer;
    timer.start();
    view.setDocument(document);
    while (painted.paints == 0 && timer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double shown = ms(timer);
    container.startDeferredPassNow();
    while (container.isDeferredPassPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double coloured = ms(timer);
    idle();

    text->setFocus();
    std::vector<double> keys;
    int typed = 0;
    for (qsizetype at : {qsizetype(0), lineLength / 2}) {
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(int(at));
        text->setTextCursor(cursor);
        text->ensureCursorVisible();
        idle();
        for (int i = 0; i < bench::sized(11, 3); ++i) {
            QElapsedTimer key;
            key.start();
            typeCharacter(text, QChar(u'a' + i));
            idle();
            keys.push_back(ms(key));
            ++typed;
        }
    }
    container.startDeferredPassNow();
    while (container.isDeferredPassPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    idle();

    // Idle with a blinking caret: what the process spends in three seconds.
    const int idleMs = bench::sized(3000, 300);
    const double cpuBefore = processCpuMs();
    QEventLoop loop;
    QTimer::singleShot(idleMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double idleCpu = (processCpuMs() - cpuBefore) / idleMs * 100.0;

    for (int i = 0; i < typed; ++i)
        text->undo();
    idle();
    const bool exact = document->content().toUtf8() == line.toUtf8();

    std::printf("one line of %lld characters (goals: shown < 1 s, keystroke < 50 ms, idle CPU near 0)\n",
                static_cast<long long>(lineLength));
    std::printf("shown %8.1f ms | whole line coloured %8.1f ms | keystroke median %6.2f ms, worst %6.2f ms |"
                " idle CPU %5.1f %% | text after undo %s\n",
                shown, coloured, median(keys), *std::max_element(keys.begin(), keys.end()), idleCpu,
                exact ? "byte for byte" : "DIFFERS");
    return exact ? 0 : 1;
}
