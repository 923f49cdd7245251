#include "KelvoEditApp.h"

#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/LaunchArguments.h"
#include "App/UnsavedChangesPrompt.h"
#include "Core/Editor/ThemeAppearance.h"
#include "Core/Editor/ThemeManager.h"
#include "Features/AutoUpdate/AutoUpdateService.h"
#include "Features/AutoUpdate/UninstallService.h"
#include "Features/Runner/CodeRunner.h"
#include "Services/BackgroundWork.h"
#include "Services/Console.h"
#include "Services/PlainLine.h"
#include "Services/UserDefaults.h"
#include "Views/MainMenu.h"
#include "Views/MainWindow.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/WheelGuard.h"
#include "Views/WindowPlacement.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace KelvoEditApp {

namespace {

int terminationPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the event loop picks the byte up.
    [[maybe_unused]] ssize_t written = ::write(terminationPipe[0], &byte, 1);
}

// SIGTERM and SIGINT end the application the way Quit does, without asking: nobody is
// there to answer, and leaving the event loop lets everything close properly.
void handleTerminationSignals(MainWindow& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, terminationPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(terminationPipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
        char byte;
        [[maybe_unused]] ssize_t read = ::read(terminationPipe[1], &byte, 1);
        notifier->setEnabled(false);
        window.quitWithoutAsking();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// KELVO_QUIT_AFTER_SHOW=1: once the main window is on screen, say so on standard output
// and quit through the Quit command. End-to-end tests start the real program this way.
void quitAfterShowIfAsked(MainWindow& window) {
    if (qEnvironmentVariable("KELVO_QUIT_AFTER_SHOW") != QLatin1String("1"))
        return;
    auto* poll = new QTimer(&window);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        poll->stop();
        Console::print(QStringLiteral("main window shown: %1 \"%2\"%3")
                           .arg(window.objectName(), window.windowTitle(),
                                window.layoutDirection() == Qt::RightToLeft ? QStringLiteral(" (mirrored)")
                                                                            : QString()));
        window.requestQuit();
    });
    poll->start();
}

void showAbout(QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("About KelvoStudio"));
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("KelvoStudio ") + QStringLiteral(KELVO_VERSION));
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box.exec();
}

} // namespace

int run(int argc, char** argv) {
    // Qt would take its own options ("-reverse", "-style", "-platform", ...) out of the
    // arguments it is given, and each of those may name a file: it is given only the program's
    // name. Its settings come from the environment (QT_QPA_PLATFORM, QT_SCALE_FACTOR, ...).
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication app(toolkitArgc, toolkitArgv);
    QApplication::setOrganizationName("KelvoEdit");
    QApplication::setApplicationName("KelvoEdit");
    QApplication::setApplicationDisplayName("KelvoStudio");
    QApplication::setApplicationVersion(KELVO_VERSION);
    QApplication::setDesktopFileName("kelvoedit");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName("Adwaita");
    WheelGuard::install();
    WindowPlacement::install();
    // Qt was given only the program's name. The arguments are read from argv's bytes:
    // QApplication::arguments() decodes them, and a name that is not UTF-8 would be lost.
    QStringList refused;
    const QStringList arguments = LaunchArguments::fromCommandLine(argc, argv, &refused);
    for (const QString& argument : refused)
        std::fprintf(stderr, "KelvoEdit: not opened, because it holds a NUL character: %s\n",
                     qPrintable(PlainLine::from(argument)));
    if (AppDelegate::handOverToRunningInstance(arguments))
        return 0;
    QApplication::setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    AppState& state = AppState::shared();
    AutoUpdateService& updates = AutoUpdateService::shared(); // starts the updater with the application
    AppDelegate delegate(state);
    SettingsWindow settings(UserDefaults::standard(), ThemeManager::shared());

    MainWindow* mainWindow = nullptr;
    MenuServices services;
    services.openSettings = [&settings] { settings.present(); };
    services.showAbout = [&mainWindow] { showAbout(mainWindow); };
    services.checkForUpdates = [&updates] { updates.checkForUpdates(); };
    services.canCheckForUpdates = [&updates] { return updates.canCheckForUpdates(); };
    services.uninstall = [&mainWindow, &state] {
        UninstallService::Seams seams = UninstallService::standardSeams();
        // Unsaved documents are answered for before anything is removed (saving one may write
        // the recent-files list), so quitting afterwards asks nothing more.
        seams.confirmUnsavedWork = [&state] {
            return UnsavedChangesPrompt::confirm(state, state.documents());
        };
        seams.quit = [&mainWindow] {
            QTimer::singleShot(0, mainWindow, [&mainWindow] { mainWindow->quitWithoutAsking(); });
        };
        UninstallService::confirmAndRun(seams);
    };
    // Widgets take some colours from the palette when they are built, so the theme's light or
    // dark palette is in place before the window is; the delegate applies it again at launch.
    ThemeAppearance::apply(ThemeManager::shared().currentTheme().isDark);
    MainWindow window(state, services);
    mainWindow = &window;
    QObject::connect(&updates, &AutoUpdateService::canCheckForUpdatesChanged, window.mainMenu(),
                     &MainMenu::refreshEnabled);

    delegate.setMainWindowActivator([&window] { window.present(); });

    handleTerminationSignals(window);
    quitAfterShowIfAsked(window);
    window.show();
    delegate.applicationDidFinishLaunching(arguments);
    const int status = app.exec();
    // The window is still there, the application too. First the programs the user started
    // (the runner's, the terminal's commands) are killed with their process groups; then
    // background work is told to end: git stops (its group is killed a moment later if it
    // lingers), listings and searches stop, and nothing more reaches the main thread. The
    // wait for the workers is bounded, so a hung fetch cannot hold the exit up: a worker
    // still running at the bound ends the process here.
    state.codeRunner().terminate();
    return BackgroundWork::finish(status, std::chrono::milliseconds(3000), [] {
        SystemLog::log(QStringLiteral("Background work was still running at exit"));
    });
}

} // namespace KelvoEditApp
