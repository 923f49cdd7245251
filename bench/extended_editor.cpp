// Drives the extended editor's parts offscreen on a 100,000-line text: 10,000 extra cursors
// added one line at a time, typing and deleting at all of them (until the event loop is
// idle) and their Undo, a key typed at the caret beside them, selecting 100,000 hits (in the
// extended container, which keeps the user's text, and on a bare text view, which reads it
// back), and painting the gutter and the minimap. Prints the time of each.
#include "BenchSupport.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/Extended/KelvoEditorContainer.h"
#include "Core/Editor/Extended/KelvoTextView.h"
#include "Core/Editor/Extended/LineNumberView.h"
#include "Core/Editor/Extended/MinimapNSView.h"
#include "Core/Editor/Extended/MultiCursorManager.h"
#include "Core/Editor/Extended/SelectionManager.h"
#include "Core/Editor/LineBreakBridge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextCursor>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// CPU time of this thread: on a busy machine the wall time also holds the waits for a core.
double threadCpuMs() {
    timespec now{};
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time; seconds and nanoseconds are
    // joined into milliseconds, so 2 s and 500,000 ns give 2000.5 ms.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Written by timed() and read by print(), so each print() reports the CPU time of the timed() call
// in its own argument list, which runs before the printf inside.
double lastCpuMs = 0;

double timed(const std::function<void()>& work) {
    const double cpuStart = threadCpuMs();
    QElapsedTimer timer;
    timer.start();
    work();
    // The second pass handles events posted while the first one ran, such as a repaint asked for
    // during layout, so that work is counted too.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    lastCpuMs = threadCpuMs() - cpuStart;
    return bench::ms(timer);
}

void print(const char* what, double ms, double goal) {
    // The label is left-aligned in 52 columns, and %g prints the goal without trailing zeros (50
    // shows as "50").
    std::printf("%-52s %9.2f ms  (goal < %g ms; %.2f ms on the CPU)\n", what, ms, goal, lastCpuMs);
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, because the platform plugin is chosen when it is
    // constructed; this overrides any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString text;
    const int cursorCount = bench::sized(10000, 300);
    for (int i = 0; i < bench::sized(100000, 3000); ++i)
        text += QStringLiteral("let value%1 = foo(%1) + 1\n").arg(i);

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* gutter = new LineNumberView;
    auto* view = new EditorTextView;
    auto* minimap = new MinimapNSView;
    gutter->setFixedWidth(65);
    minimap->setFixedWidth(120);
    layout->addWidget(gutter);
    layout->addWidget(view);
    layout->addWidget(minimap);
    window.resize(1200, 800);
    LineBreakBridge::load(*view->document(), text);
    gutter->setTextView(view);
    window.show();
    QCoreApplication::processEvents();

    // Both managers work on the bare view here; the container made further down has managers of
    // its own.
    MultiCursorManager cursors(view);
    SelectionManager selection(view);
    view->moveCursor(QTextCursor::Start);

    cursors.addCursor(4);
    print("10,000 cursors by addCursorBelow()", timed([&] {
              for (int i = 1; i < cursorCount; ++i)
                  cursors.addCursorBelow();
          }),
          50);
    print("insertText(\"x\") at 10,000 cursors", timed([&] { cursors.insertText("x"); }), 100);
    // Each Undo directly follows its edit, so the next measurement starts again from the loaded
    // text.
    print("  its Undo", timed([&] { view->undo(); }), 100);
    print("deleteBackward() at 10,000 cursors", timed([&] { cursors.deleteBackward(); }), 100);
    print("  its Undo", timed([&] { view->undo(); }), 100);
    view->setFocus();
    // The counter is read before and after the key press, so the figure printed below counts only
    // that keystroke's lookups.
    const qint64 checkedBefore = cursors.positionsChecked();
    print("a key typed at the caret beside 10,000 cursors", timed([&] {
              QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
              QCoreApplication::sendEvent(view, &press);
          }),
          5);
    std::printf("  (%lld cursor positions looked up in the document)\n",
                static_cast<long long>(cursors.positionsChecked() - checkedBefore));

    const auto selectFoo = [&](EditorTextView& on) {
        QTextCursor foo(on.document());
        // indexOf finds the first "foo" in "let value0 = foo(0) + 1" at 13, so the selection runs
        // from 13 to 16.
        foo.setPosition(text.indexOf("foo"));
        foo.setPosition(text.indexOf("foo") + 3, QTextCursor::KeepAnchor);
        on.setTextCursor(foo);
    };
    KelvoEditorContainer container;
    container.resize(1200, 800);
    container.setText(text);
    container.show();
    QCoreApplication::processEvents();
    selectFoo(*container.textView());
    qsizetype hits = 0;
    print("selectAllOccurrences() with 100,000 hits",
          timed([&] { hits = container.selectionManager()->selectAllOccurrences(); }), 50);
    std::printf("  (%lld hits, %lld characters read back from the document)\n", static_cast<long long>(hits),
                static_cast<long long>(container.selectionManager()->charactersRead()));
    selectFoo(*view);
    print("  the same on a bare text view (no text kept)",
          timed([&] { hits = selection.selectAllOccurrences(); }), 50);
    // The bare-view time is split into its two halves, each timed on its own.
    print("    of which reading the user's text", timed([&] { LineBreakBridge::text(*view->document()); }),
          50);
    print("    of which finding the hits",
          timed([&] { hits = SelectionManager::findOccurrences(*view->document(), u"foo").size(); }), 50);

    // repaint() paints at once, unlike update(), so the timed call covers the paint itself.
    print("gutter paint", timed([&] { gutter->repaint(); }), 2);
    // The text is read once, outside timed(), so neither minimap figure includes reading the
    // document.
    const QString content = LineBreakBridge::text(*view->document());
    print("minimap first paint", timed([&] {
              minimap->update(content, EditorTheme::monokai(), Language::swift, 1);
              minimap->repaint();
          }),
          30);
    // Comparing the filled bars with the line count shows how much of the text the first paint
    // covered.
    std::printf("  (%lld bars filled for %d lines)\n", static_cast<long long>(minimap->barsFilled()),
                minimap->lineCount());
    print("minimap repaint", timed([&] {
              minimap->update(content, EditorTheme::monokai(), Language::swift, 40);
              minimap->repaint();
          }),
          2);
    return 0;
}
