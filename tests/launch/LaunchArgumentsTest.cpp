// The executable's command line: help and the version print and exit without a display;
// "--" ends the options, so a file named "--help" still opens.
#include "App/LaunchArguments.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using LaunchArguments::Parsed;

namespace {

TEST(LaunchArguments, optionsEndAtDoubleDash) {
    const struct {
        QStringList arguments;
        Parsed::Action action;
        QStringList targets;
        QString error;
    } cases[] = {
        {{}, Parsed::Action::open, {}, {}},
        {{"a.txt", "kelvoedit://open?code=YQ", "/srv/project"},
         Parsed::Action::open,
         {"a.txt", "kelvoedit://open?code=YQ", "/srv/project"},
         {}},
        {{"--help"}, Parsed::Action::help, {}, {}},
        {{"a.txt", "-h"}, Parsed::Action::help, {}, {}},
        {{"--version"}, Parsed::Action::version, {}, {}},
        {{"-v", "--help"}, Parsed::Action::version, {}, {}},
        {{"--", "--help", "-v"}, Parsed::Action::open, {"--help", "-v"}, {}},
        {{"a.txt", "--", "--", "b"}, Parsed::Action::open, {"a.txt", "--", "b"}, {}},
        {{"-"}, Parsed::Action::open, {"-"}, {}},
        {{"--frobnicate", "a.txt"}, Parsed::Action::error, {}, "--frobnicate"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = LaunchArguments::parse(c.arguments);
        EXPECT_EQ(parsed.action, c.action) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.targets, c.targets);
        EXPECT_EQ(parsed.error, c.error);
    }
}

struct Launched {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The real executable, with no display at all unless `platform` names one.
Launched launch(const QStringList& arguments, const QString& platform = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        env.insert("QT_QPA_PLATFORM", platform);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KELVO_BINARY_DIR "/KelvoEdit"), arguments);
    Launched run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

TEST(LaunchArguments, helpAndVersionPrintAndExit) {
    const Launched help = launch({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: KelvoEdit [options] [--]")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--version"));

    const Launched version = launch({"-v"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, LaunchArguments::versionText().toUtf8());

    // Options are read once Qt has taken its own (-platform, -style ...), so this one needs a platform.
    const Launched unknown = launch({"--frobnicate"}, "offscreen");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("unknown option “--frobnicate”")) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.out.isEmpty());
}

} // namespace
