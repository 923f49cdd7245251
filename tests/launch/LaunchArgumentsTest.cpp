// The executable's command line: help and the version print and exit without a display;
// "--" ends the options, so a file named "--help" still opens.
#include "App/LaunchArguments.h"
#include "QtPrinters.h"
#include "Services/PathUtilities.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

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

// Arguments are taken from argv's bytes: a path that is not UTF-8, or relative to a working
// folder that is not, becomes a file: URL of its real bytes; all else keeps its text.
TEST(LaunchArguments, commandLineBytesSurviveAsText) {
    const QByteArray latin1Folder = "/srv/caf\xE9";
    const struct {
        const char* what;
        QByteArray workingDirectory;
        QList<QByteArray> argv;  // after the program name
        QStringList text;        // what the arguments read as
        QList<QByteArray> bytes; // for each argument that became a file: URL, its path's bytes
    } cases[] = {
        {"UTF-8 stays text",
         "/home/u",
         {"a.txt", "/srv/\xC3\xA4", "kelvoedit://open?code=YQ"},
         {"a.txt", u"/srv/\u00E4"_qs, "kelvoedit://open?code=YQ"},
         {}},
        {"a Latin-1 path", "/home/u", {latin1Folder}, {"file:///srv/caf%E9"}, {latin1Folder}},
        {"relative, made absolute and clean",
         "/home/u",
         {"./x/../caf\xE9"},
         {"file:///home/u/caf%E9"},
         {"/home/u/caf\xE9"}},
        {"relative in a Latin-1 folder",
         "/srv/caf\xE9",
         {"a.txt", "/abs.txt"},
         {"file:///srv/caf%E9/a.txt", "/abs.txt"},
         {"/srv/caf\xE9/a.txt"}},
        {"options stay, \"--\" ends them",
         "/home/u",
         {"-v\xE9", "--", "-caf\xE9", "--"},
         {u"-v\uFFFD"_qs, "--", "file:///home/u/-caf%E9", "--"},
         {"/home/u/-caf\xE9"}},
        {"a lone dash is a name", "/srv/caf\xE9", {"-"}, {"file:///srv/caf%E9/-"}, {"/srv/caf\xE9/-"}},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"KelvoEdit"};
        for (const QByteArray& argument : c.argv)
            argv.push_back(argument.constData());
        const QStringList text =
            LaunchArguments::fromCommandLine(int(argv.size()), argv.data(), c.workingDirectory);
        EXPECT_EQ(text, c.text) << c.what;
        QList<QByteArray> bytes;
        for (const QString& argument : text) {
            if (argument.startsWith("file:"))
                bytes << PathUtilities::nativePath(QUrl(argument));
        }
        EXPECT_EQ(bytes, c.bytes) << c.what;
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
