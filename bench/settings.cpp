// The settings window offscreen: opened to its first paint (the first time in the
// process and afterwards), and a click on a theme row until the event loop is idle,
// with a 10,000- and a 100,000-line document open in the real main window.
// Goals: first open < 150 ms, later opens < 50 ms; theme click < 50 ms (10,000 lines)
// and < 300 ms (100,000 lines).
#include "App/AppState.h"
#include "App/MenuCommands.h"
#include "BenchSupport.h"
#include "Core/Editor/ThemeManager.h"
#include "Services/UserDefaults.h"
#include "Views/MainWindow.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Settings/ThemeSettingsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::ms;

// Every fourth line is a def, the others are return lines: lines = 5 gives def f0, return x * 1, x
// * 2, x * 3, then def f4. The reserve allows 32 characters per line.
QString pythonSource(int lines) {
    QString text;
    text.reserve(lines * 32);
    for (int i = 0; i < lines; ++i)
        text += (i % 4 == 0) ? QStringLiteral("def f%1(x):\n").arg(i)
                             : QStringLiteral("    return x * %1  # note\n").arg(i);
    return text;
}

// Sends a press and a release to each row whose text matches the name. When no row matches,
// nothing happens and the caller still times the repaint and idle wait.
void clickRow(QListWidget* list, const QString& name) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() != name)
            continue;
        const QPoint pos = list->visualItemRect(list->item(i)).center();
        const QPoint global = list->viewport()->mapToGlobal(pos);
        QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &press);
        QCoreApplication::sendEvent(list->viewport(), &release);
    }
}

// Keeps handling events for the whole span, in slices of at most 10 ms with 5 ms sleeps between,
// so timers due within it fire.
void waitMs(int milliseconds) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // HOME and the XDG folders point into a temporary folder before QApplication exists, so the
    // bench reads and writes none of the user's settings or themes.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    UserDefaults defaults(home.path() + "/p.ini");
    UserDefaults themeDefaults(home.path() + "/t.ini");
    ThemeManager themes(themeDefaults, home.path() + "/Themes");

    SettingsWindow window(defaults, themes);
    std::vector<double> opens;
    // The first open pays the process's one-time costs, so it is reported apart from the median of
    // the later opens.
    for (int i = 0; i < bench::sized(11, 2); ++i) {
        QElapsedTimer t;
        t.start();
        window.present();
        window.repaint();
        bench::idle(5);
        opens.push_back(ms(t));
        window.close();
        bench::idle(5);
    }
    std::printf("settings window opened to first paint: first %.1f ms (goal < 150), later median %.1f ms "
                "(goal < 50)\n",
                opens.front(), median({opens.begin() + 1, opens.end()}));

    // Each size gets a fresh main window, which is destroyed at the end of the iteration after its
    // tabs are closed.
    for (int lines : {bench::sized(10000, 500), bench::sized(100000, 2000)}) {
        AppState& state = AppState::shared();
        MainWindow main(state, {});
        main.resize(1200, 800);
        main.show();
        state.createNewTab();
        state.currentDocument()->setExplicitLanguage(Language::python);
        state.currentDocument()->setContent(pythonSource(lines));
        bench::idle(5);
        waitMs(bench::sized(400, 100)); // the deferred colouring pass
        // Unlike the first window, this one is built on UserDefaults::standard() and
        // ThemeManager::shared().
        SettingsWindow settings(UserDefaults::standard(), ThemeManager::shared());
        settings.present();
        settings.view()->setCurrentIndex(2);
        bench::idle(5);
        auto* list = settings.view()->findChild<ThemeSettingsView*>()->list();
        std::vector<double> clicks;
        // Alternating between two themes makes every click change the theme instead of choosing
        // the one already set.
        const QStringList names = {"GitHub Light", "Monokai"};
        for (int i = 0; i < bench::sized(8, 2); ++i) {
            QElapsedTimer t;
            t.start();
            clickRow(list, names[i % 2]);
            main.repaint();
            bench::idle(5);
            clicks.push_back(ms(t));
        }
        std::printf("theme row click until idle, %6d lines: median %.1f ms (goal < %d)\n", lines,
                    median(clicks), lines == bench::sized(10000, 500) ? 50 : 300);
        state.closeAllTabs();
        bench::idle(5);
    }
    return 0;
}
