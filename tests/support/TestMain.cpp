// Runs every test executable isolated: its own HOME, XDG folders and settings,
// Qt in test mode, widgets offscreen.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "App/SanitizerDefaults.h"
#include "TestEnvironment.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home(QDir::tempPath() + "/kelvo-test-XXXXXX");
    if (!home.isValid()) {
        fprintf(stderr, "cannot create a temporary home\n");
        return 2;
    }
    kelvotest::safeBase(); // read before the environment is isolated
    kelvotest::isolateEnvironment(home.path());
    // Programs run from the runtime folder, which must be private up to the root.
    kelvotest::useSafeRuntime();

    QApplication app(argc, argv);
    QApplication::setOrganizationName("KelvoEdit");
    QApplication::setApplicationName("KelvoEdit");
    QStandardPaths::setTestModeEnabled(true);
    const int result = RUN_ALL_TESTS();
    // Tests make files whose names are not UTF-8, which QDir cannot remove.
    kelvotest::removeTree(home.path());
    kelvotest::removeSafeRuntime();
    return result;
}
