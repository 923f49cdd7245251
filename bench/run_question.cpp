// How long a run link's question takes to appear, from the call until the dialog is shown and
// painted once, for code made to be slow to show: long lines of tabs or of invisible characters,
// each of which the question shows as a mark. The goal is 0.5 s for any link the system accepts.
#include "App/RunQuestion.h"
#include "App/RunQuestionDialog.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

// Milliseconds from asking until the question is on screen and painted.
double timeToQuestion(const QString& code) {
    QElapsedTimer timer;
    timer.start();
    double shown = -1;
    QTimer::singleShot(0, qApp, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        dialog->grab(); // paints it, laying out what is in sight
        shown = double(timer.nsecsElapsed()) / 1e6;
        static_cast<QDialog*>(dialog)->reject();
    });
    RunQuestionDialog::ask(RunQuestion::prompt(code, Language::python, std::nullopt));
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A link is one argument of at most 128 KiB: its URL-safe Base64 holds about 98,000 bytes of
    // UTF-8 code. The first cases go past that; the rest are the worst a link can hold.
    const struct {
        const char* name;
        QString code;
    } cases[] = {
        {"100,000 tabs on one line", QString(100000, u'\t')},
        {"100,000 tabs between letters", QStringLiteral("a\t").repeated(100000)},
        {"100,000 marks in a row (U+180B)", QString(100000, QChar(0x180B))},
        {"100,000 marks between letters (ZWSP)", QStringLiteral("a\u200B").repeated(100000)},
        {"100,000 marks between letters (U+0001)", QStringLiteral("a\u0001").repeated(100000)},
        {"100,000 marks ending 100,000 lines (lone CR)", QStringLiteral("x\r").repeated(100000)},
        {"98 KB link: tabs between letters", QStringLiteral("a\t").repeated(49000)},
        {"98 KB link: U+0001 between letters", QStringLiteral("a\u0001").repeated(49000)},
        {"98 KB link: ZWSP between letters", QStringLiteral("a\u200B").repeated(24500)},
        {"98 KB link: lines ended by lone CR", QStringLiteral("x\r").repeated(49000)},
        {"98 KB link: one line of letters", QString(98000, u'a')},
        {"98 KB link: one line of words", QStringLiteral("word ").repeated(19600)},
    };
    std::printf("%-52s %12s\n", "code", "ms to question");
    for (const auto& c : cases)
        std::printf("%-52s %12.1f\n", c.name, timeToQuestion(c.code));
    return 0;
}
