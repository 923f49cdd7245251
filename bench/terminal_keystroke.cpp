// A keystroke in the terminal with a full scrollback (the 10,000 lines it keeps): typing a
// character, deleting it, and recalling a command, each with the repaint it causes. Also how
// long the view takes to take in a whole scrollback at once.
//
//   bench_terminal_keystroke
#include "BenchSupport.h"
#include "Features/Terminal/TerminalColors.h"
#include "Features/Terminal/TerminalSession.h"
#include "Views/Terminal/TerminalTextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Both events go through sendEvent, so the view handles the press and the release before this
// returns. Any repaint they cause waits for the caller's processEvents. Backspace and the arrow
// keys pass no text.
void press(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &up);
}

struct Stats {
    double median;
    double worst;
};

// The samples are taken by value so that sorting leaves the caller's vector alone. The median is
// the upper middle element for an even count: with 200 samples it is ms[100]. ms must not be
// empty, or both ms[ms.size() / 2] and ms.back() are out of range.
Stats stats(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    TerminalSession session;
    TerminalTextView view;
    view.setSession(&session);
    session.setDisplay(&view);
    view.resize(1000, 500);
    view.show();
    QCoreApplication::processEvents();

    // The full-size count comes from the view's own defaultMaxLines, so that pass fills the
    // scrollback exactly to the number of lines it keeps. bench::sized picks between that and
    // 2000.
    const qsizetype lineCount = bench::sized<qsizetype>(TerminalTextView::defaultMaxLines, 2000);
    // Plain output comes first and then coloured. The second pass appends to what the first left
    // in the view, so its printed block count shows what the view kept of both.
    for (int coloured = 0; coloured < 2; ++coloured) {
        AnsiText lines;
        for (int i = 0; i < lineCount; ++i) {
            const QString line =
                QStringLiteral("%1 lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do\n")
                    .arg(i, 8, 10, QLatin1Char('0'));
            // Each line is cut into 16-character pieces that alternate colours. k = 0 gets text, k
            // = 16 gets red (16 % 32 is non-zero), k = 32 gets text again, and so on.
            if (coloured)
                for (int k = 0; k < line.size(); k += 16)
                    lines.append(QStringView(line).mid(k, 16),
                                 k % 32 ? TerminalColors::red() : TerminalColors::text());
            else
                lines.append(line, TerminalColors::text());
        }
        // The time covers appending, the prompt and one round of events, so layout and painting of
        // the new lines are counted.
        QElapsedTimer fill;
        fill.start();
        view.appendOutput(lines);
        view.appendPrompt();
        QCoreApplication::processEvents();
        std::printf("taking in %lld lines (%s): %.1f ms; %d lines kept\n", static_cast<long long>(lineCount),
                    coloured ? "a colour per 16 characters" : "plain", fill.nsecsElapsed() / 1e6,
                    view.document()->blockCount());
    }
    // This leaves a history entry for Up and Down to bring back.
    session.executeCommand("pwd"); // something to recall

    std::vector<double> typing, deleting, recalling;
    // Each round types x, deletes it, then presses Up on even rounds and Down on odd ones, so
    // every two rounds the input line returns to where it started. Each sample includes the
    // processEvents that repaints.
    for (int i = 0; i < bench::sized(200, 10); ++i) {
        QElapsedTimer t;
        t.start();
        press(&view, Qt::Key_X, "x");
        QCoreApplication::processEvents();
        typing.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        press(&view, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        deleting.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        press(&view, i % 2 ? Qt::Key_Down : Qt::Key_Up);
        QCoreApplication::processEvents();
        recalling.push_back(t.nsecsElapsed() / 1e6);
    }
    const auto report = [](const char* what, const std::vector<double>& ms) {
        const Stats s = stats(ms);
        std::printf("%-28s median %.3f ms, worst %.3f ms (goal < 2 ms)\n", what, s.median, s.worst);
    };
    std::printf("keystrokes with %d lines of scrollback, each with its repaint:\n",
                view.document()->blockCount());
    report("  typing a character", typing);
    report("  Backspace", deleting);
    report("  Up / Down (recall)", recalling);
    // session was declared before view, so view is destroyed first. Detaching here means the
    // session holds no pointer to the view once it is gone.
    session.setDisplay(nullptr);
    return 0;
}
