#pragma once

#include <QString>
#include <QStringList>

// The command line of the executable: a few options, then files, folders and kelvoedit:
// links. "--" ends the options, so a file named "--help" still opens.
namespace LaunchArguments {

struct Parsed {
    enum class Action { open, help, version, error };
    Action action = Action::open;
    QStringList targets; // what to open, in order (for `open`)
    QString error;       // for `error`: the option that was not understood
};

// `arguments` without the program name.
Parsed parse(const QStringList& arguments);

// The arguments after the program name (once Qt has taken its own out of argv), as text that
// loses no byte. A name on this system is bytes that need not be UTF-8 ("caf\xE9"), and its
// decoded text ("caf\uFFFD") may name another file. So a path argument that is not UTF-8,
// or that is relative to a working folder whose path is not, becomes the absolute file: URL
// of its real bytes, the form the desktop hands over too; every other argument is its text.
QStringList fromCommandLine(int argc, const char* const* argv);
QStringList fromCommandLine(int argc, const char* const* argv, const QByteArray& workingDirectory);

// Whether the raw command line asks only for help or the version; looked at before the
// application (and a display) exists. Qt's own options are not known here and do not count.
Parsed::Action earlyAction(int argc, char** argv);

QString usage();
QString versionText();

} // namespace LaunchArguments
