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

// Whether the raw command line asks only for help or the version; looked at before the
// application (and a display) exists. Qt's own options are not known here and do not count.
Parsed::Action earlyAction(int argc, char** argv);

QString usage();
QString versionText();

} // namespace LaunchArguments
