// The executable's command line: every argument is a file, a folder or a link, also one
// that starts with "-"; its bytes survive as text.
#include "App/LaunchArguments.h"
#include "App/AppDelegate.h"
#include "QtPrinters.h"
#include "Services/PathUtilities.h"
#include "TestEnvironment.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <variant>
#include <vector>

namespace {

QStringList commandLine(const QList<QByteArray>& arguments, const QByteArray& workingDirectory) {
    std::vector<const char*> argv = {"KelvoEdit"};
    for (const QByteArray& argument : arguments)
        argv.push_back(argument.constData());
    return LaunchArguments::fromCommandLine(int(argv.size()), argv.data(), workingDirectory);
}

// "--help", "-v", "--" and the like name files: nothing is read as an option, nothing is
// dropped, and each opens the file of that name in the working folder.
TEST(LaunchArguments, everyArgumentNamesAFileFolderOrLink) {
    const QList<QByteArray> names = {"--help", "-h", "--version", "-v", "--", "--frobnicate", "-", "a.txt"};
    const QByteArray folder = "/home/u";
    QStringList expected;
    for (const QByteArray& name : names)
        expected << QString::fromUtf8(name);
    const QStringList arguments = commandLine(names, folder);
    EXPECT_EQ(arguments, expected);
    for (qsizetype i = 0; i < arguments.size() && i < names.size(); ++i) {
        const AppDelegate::Target target = AppDelegate::targetOf(arguments[i], QString::fromUtf8(folder));
        const auto* file = std::get_if<AppDelegate::FileTarget>(&target);
        ASSERT_NE(file, nullptr) << arguments[i].toStdString();
        EXPECT_EQ(PathUtilities::nativePath(file->url), folder + '/' + names[i]);
    }
    EXPECT_EQ(commandLine({"--", "kelvoedit://open?code=YQ"}, folder),
              (QStringList{"--", "kelvoedit://open?code=YQ"}));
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
        {"a leading \"-\" is part of the name",
         "/home/u",
         {"-v\xE9", "--", "-caf\xE9"},
         {"file:///home/u/-v%E9", "--", "file:///home/u/-caf%E9"},
         {"/home/u/-v\xE9", "/home/u/-caf\xE9"}},
        {"a lone dash is a name", "/srv/caf\xE9", {"-"}, {"file:///srv/caf%E9/-"}, {"/srv/caf\xE9/-"}},
    };
    for (const auto& c : cases) {
        const QStringList text = commandLine(c.argv, c.workingDirectory);
        EXPECT_EQ(text, c.text) << c.what;
        QList<QByteArray> bytes;
        for (const QString& argument : text) {
            if (argument.startsWith("file:"))
                bytes << PathUtilities::nativePath(QUrl(argument));
        }
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
}

} // namespace
