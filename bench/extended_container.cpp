// Drives the extended editor offscreen with a 100,000-line Swift text and prints the median
// main-thread time of a typed letter (completion, pop-up, bracket mark, colouring, delegate),
// of the bracket mark after an unmatched "{" on line 1, of completion after a
// 1,000,000-letter word, and of Ctrl+D, Ctrl+/ and Ctrl+L.
#include "BenchSupport.h"
#include "Core/Editor/Extended/KelvoEditorContainer.h"
#include "Core/Editor/Extended/KelvoTextView.h"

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
    void textDidChange(const QString& text) override { length = text.size(); }
    void cursorPositionChanged(int, int, int) override {}
    void selectionChanged(const std::optional<TextSelection>&) override {}
    qsizetype length = 0;
};

QString source(int lines) {
    QString text;
    for (int n = 0; n < lines; ++n)
        text += QStringLiteral("    let value%1 = compute(%1) // item\n").arg(n);
    return text;
}

double medianMs(int runs, const std::function<void()>& setUp, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setUp();
        QElapsedTimer timer;
        timer.start();
        step();
        QCoreApplication::processEvents();
        times.push_back(bench::ms(timer));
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
    container.resize(900, 700);
    container.show();
    container.setText(source(100'000));
    KelvoTextView* view = container.textView();
    const auto caretAt = [view](int block, int column) {
        QTextCursor cursor(view->document()->findBlockByNumber(block));
        cursor.setPosition(cursor.position() + column);
        view->setTextCursor(cursor);
    };
    const int runs = 21;

    const double letter = medianMs(
        runs, [&] { caretAt(50'000, 4); }, [&] { key(view, Qt::Key_F, Qt::NoModifier, "f"); });
    std::printf("typed letter, 100,000 lines: %.3f ms median\n", letter);

    const double mark = medianMs(
        runs,
        [&] {
            view->undo();
            caretAt(0, 0);
        },
        [&] { key(view, Qt::Key_BraceLeft, Qt::NoModifier, "x{"); });
    std::printf("bracket mark after an unmatched \"{\" on line 1: %.3f ms median\n", mark);

    const double dup = medianMs(
        runs, [&] { caretAt(50'000, 4); }, [&] { key(view, Qt::Key_D, Qt::ControlModifier); });
    std::printf("Ctrl+D: %.3f ms median\n", dup);
    const double comment = medianMs(
        runs, [&] { caretAt(50'000, 4); }, [&] { key(view, Qt::Key_Slash, Qt::ControlModifier); });
    std::printf("Ctrl+/: %.3f ms median\n", comment);
    const double lines = medianMs(
        runs, [&] { caretAt(50'000, 4); }, [&] { key(view, Qt::Key_L, Qt::ControlModifier); });
    std::printf("Ctrl+L: %.3f ms median\n", lines);

    container.setText(QString(1'000'000, u'a'));
    view->moveCursor(QTextCursor::End);
    const double longWord = medianMs(
        runs, [] {}, [&] { key(view, Qt::Key_Space, Qt::ControlModifier, " "); });
    std::printf("completion after a 1,000,000-letter word: %.3f ms median\n", longWord);
    return 0;
}
