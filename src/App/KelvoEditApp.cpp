#include "KelvoEditApp.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QStyleFactory>

namespace KelvoEditApp {

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("KelvoEdit");
    QApplication::setApplicationName("KelvoEdit");
    QApplication::setApplicationDisplayName("KelvoStudio");
    QApplication::setApplicationVersion(KELVO_VERSION);
    QApplication::setDesktopFileName("kelvoedit");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName("Adwaita");

    QMainWindow window;
    window.setObjectName("main");
    window.setWindowTitle("KelvoStudio");
    window.resize(1200, 800);
    window.show();
    return app.exec();
}

} // namespace KelvoEditApp
