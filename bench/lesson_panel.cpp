// The lesson panel for the worst link the system accepts: 60,000 variable names and a title of
// 98,000 characters. Prints the time from building the panel to its first paint, and of a
// Recheck. Goal: both under 100 ms, as for a lesson with one name.
// KELVO_BENCH_SHORT=1: a small link, figures only.
#include "BenchSupport.h"
#include "Features/LearningMode/LearningModeSidePanel.h"
#include "Features/Runner/CodeRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

LessonInfo worstLesson(int names, int titleLength) {
    LessonInfo info;
    info.slug = QString(titleLength, u's');
    info.title = QString("A very long lesson title ").repeated(titleLength / 25 + 1).left(titleLength);
    info.regionStart = 1;
    info.regionEnd = 1;
    info.requiredEnv.reserve(names);
    for (int i = 0; i < names; ++i)
        info.requiredEnv << "KEY_" + QString::number(i);
    info.lang = QString("en");
    return info;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool shortMode = qgetenv("KELVO_BENCH_SHORT") == "1";
    const int names = shortMode ? 200 : 60'000;
    const int titleLength = shortMode ? 2'000 : 98'000;
    const LessonInfo info = worstLesson(names, titleLength);
    CodeRunner runner;

    std::vector<double> shows;
    std::vector<double> rechecks;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer timer;
        timer.start();
        LearningModeSidePanel panel(info, runner);
        panel.resize(LearningModeSidePanel::panelWidth, 900);
        panel.show();
        panel.repaint();
        shows.push_back(bench::ms(timer));
        timer.restart();
        panel.findChild<QToolButton*>("recheckButton")->click();
        panel.repaint();
        rechecks.push_back(bench::ms(timer));
    }
    const double show = bench::median(shows);
    const double recheck = bench::median(rechecks);
    std::printf("lesson panel, %d names, title of %d characters\n", names, titleLength);
    std::printf("  build to first paint: %.1f ms (median of %zu)\n", show, shows.size());
    std::printf("  recheck and repaint:  %.1f ms\n", recheck);
    if (shortMode)
        return 0;
    constexpr double goalMs = 100;
    const bool met = show < goalMs && recheck < goalMs;
    std::printf("  goal < %.0f ms: %s\n", goalMs, met ? "met" : "MISSED");
    return met ? EXIT_SUCCESS : EXIT_FAILURE;
}
