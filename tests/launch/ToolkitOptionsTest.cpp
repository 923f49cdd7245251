// Qt reads options of its own from the arguments it is given ("-reverse" mirrors the window,
// "-platform" picks the window system). The real program gives it none of the user's, so each
// of them names a file.
#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(ToolkitOptions, qtTakesNoneOfTheUsersArguments) {
    const QString binary = QStringLiteral(KELVO_BINARY_DIR "/KelvoEdit");
    QTemporaryDir work(kelvotest::testHome() + "/qt-options-XXXXXX");
    const QString runtime = work.path() + "/runtime"; // no running instance to hand over to
    ASSERT_TRUE(QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("KELVO_QUIT_AFTER_SHOW", "1");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments = {"-reverse", "-platform", "no-such-platform", "-style=windows", "--help"};
    process.start(binary, arguments);
    ASSERT_TRUE(process.waitForStarted(30000));
    if (!process.waitForFinished(180000))
        process.kill();
    const QByteArray output = process.readAll();
    const std::string log = output.toStdString();
    // With "-platform no-such-platform" taken by Qt, the program could not even start.
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << log;
    EXPECT_EQ(process.exitCode(), 0) << log;
    EXPECT_TRUE(output.contains("main window shown: main \"KelvoStudio\"\n"))
        << log << "mirrored, or not shown";
    for (const QString& name : arguments)
        EXPECT_TRUE(output.contains("openFile called with: " +
                                    QUrl::fromLocalFile(work.path() + "/" + name).toEncoded()))
            << name.toStdString() << "\n"
            << log;
}
