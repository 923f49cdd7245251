// Drives the extended editor offscreen with a 100,000-line Swift text and prints the median
// main-thread time of a letter typed in a KelvoTextView linked to a container (completion,
// pop-up, bracket mark), of the bracket mark after an unmatched "{" on line 1, of completion
// after a 1,000,000-letter word, and of Ctrl+D, Ctrl+/ and Ctrl+L; then of a letter typed in
// the container's own plain view (the patched text and the delegate). Each figure includes
// the repaint.
#include "BenchSupport.h"
#include "Core/Editor/Extended/KelvoEditorContainer.h"
#include "Core/Editor/Extended/KelvoTextView.h"
#include "Core/Editor/Extended/MultiCursorManager.h"
#include "Core/Editor/Extended/SelectionManager.h"
#include "Core/Editor/LineBreakBridge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

class Listener : public QObject, public KelvoEditorDelegate {
public:
    void textDidChange(const QString& text) override {
        length = text.size();
        if (keep)
            kept = text;
    }
    void cursorPositionChanged(int, int, int) override {}
    void selectionChanged(const std::optional<TextSelection>&) override {}
    qsizetype length = 0;
    // A delegate that keeps the text (as a document would) makes the next edit copy it.
    bool keep = false;
    QString kept;
};

QString source(int lines) {
    QString text;
    for (int n = 0; n < lines; ++n)
        text += QStringLiteral("    let value%1 = compute(%1) // item\n").arg(n);
    return text;
}

// With `repaint` false the step's own work is timed and the repaint it asked for runs after.
double medianMs(int runs, const std::function<void()>& setUp, const std::function<void()>& step,
                bool repaint = true) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setUp();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        step();
        if (repaint)
            QCoreApplication::processEvents();
        times.push_back(bench::ms(timer));
        QCoreApplication::processEvents();
    }
    return bench::median(std::move(times));
}

void key(QWidget* view, Qt::Key k, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(view, &press);
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    KelvoEditorContainer container;
    Listener listener;
    if (!qEnvironmentVariableIsSet("BENCH_NO_DELEGATE"))
        container.setDelegate(&listener);
    // The view's owner links it to the container and points the managers at it.
    KelvoTextView linked;
    linked.setEditorContainer(&container);
    container.autoCompleteManager()->setTextView(&linked);
    container.multiCursorManager()->setTextView(&linked);
    container.selectionManager()->setTextView(&linked);
    linked.resize(900, 700);
    linked.show();
    const int lineCount = bench::sized(100'000, 3'000);
    const int middle = lineCount / 2;
    LineBreakBridge::load(*linked.document(), source(lineCount));
    KelvoTextView* view = &linked;
    const auto caretAt = [](QPlainTextEdit* on, int block, int column) {
        QTextCursor cursor(on->document()->findBlockByNumber(block));
        cursor.setPosition(cursor.position() + column);
        on->setTextCursor(cursor);
    };
    const int runs = bench::sized(21, 3);

    const double letter = medianMs(
        runs, [&] { caretAt(view, middle, 4); }, [&] { key(view, Qt::Key_F, Qt::NoModifier, "f"); });
    std::printf("typed letter, %d lines: %.3f ms median\n", lineCount, letter);
    const double letterAlone = medianMs(
        runs, [&] { caretAt(view, middle, 4); }, [&] { key(view, Qt::Key_F, Qt::NoModifier, "f"); }, false);
    std::printf("  of which before the repaint: %.3f ms median\n", letterAlone);

    const double mark = medianMs(
        runs,
        [&] {
            view->undo();
            caretAt(view, 0, 0);
        },
        [&] { key(view, Qt::Key_BraceLeft, Qt::NoModifier, "x{"); });
    std::printf("bracket mark after an unmatched \"{\" on line 1: %.3f ms median\n", mark);

    const double dup = medianMs(
        runs, [&] { caretAt(view, middle, 4); }, [&] { key(view, Qt::Key_D, Qt::ControlModifier); });
    std::printf("Ctrl+D: %.3f ms median\n", dup);
    const double comment = medianMs(
        runs, [&] { caretAt(view, middle, 4); }, [&] { key(view, Qt::Key_Slash, Qt::ControlModifier); });
    std::printf("Ctrl+/: %.3f ms median\n", comment);
    const double lines = medianMs(
        runs, [&] { caretAt(view, middle, 4); }, [&] { key(view, Qt::Key_L, Qt::ControlModifier); });
    std::printf("Ctrl+L: %.3f ms median\n", lines);

    LineBreakBridge::load(*view->document(), QString(bench::sized(1'000'000, 20'000), u'a'));
    view->moveCursor(QTextCursor::End);
    const double longWord = medianMs(
        runs, [] {}, [&] { key(view, Qt::Key_Space, Qt::ControlModifier, " "); });
    std::printf("completion after a 1,000,000-letter word: %.3f ms median\n", longWord);

    // The container's own, plain view: its edits patch the container's text and reach the
    // delegate.
    linked.hide();
    container.resize(900, 700);
    container.show();
    container.setText(source(lineCount));
    EditorTextView* plain = container.textView();
    const double plainLetter = medianMs(
        runs, [&] { caretAt(plain, middle, 4); }, [&] { key(plain, Qt::Key_F, Qt::NoModifier, "f"); });
    std::printf("container's plain view, typed letter: %.3f ms median\n", plainLetter);
    listener.keep = true;
    const double keptLetter = medianMs(
        runs, [&] { caretAt(plain, middle, 4); }, [&] { key(plain, Qt::Key_F, Qt::NoModifier, "f"); });
    std::printf("  delegate keeping the text: %.3f ms median\n", keptLetter);
    listener.keep = false;
    return 0;
}
