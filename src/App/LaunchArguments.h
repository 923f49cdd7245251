#pragma once

#include <QString>
#include <QStringList>

// The command line of the executable: every argument is a file, a folder or a kelvoedit:
// link, also one that starts with "-" or looks like one of Qt's own options ("-reverse",
// "-style"): Qt is given none of the user's arguments.
namespace LaunchArguments {

// The arguments after the program name, as text that loses no byte. A name on this system is bytes that need
// not be UTF-8 ("caf\xE9"), and its decoded text ("caf\uFFFD") may name another file. So a path argument that
// is not UTF-8, or that is relative to a working folder whose path is not, becomes the absolute file: URL of
// its real bytes, the form the desktop hands over too; every other argument is its text. An argument that
// holds a NUL character (a file: URL can carry one as "%00") is left out and added to `refused`: a path ends
// at its first NUL for the system, so "a.ts\0.py" would open a.ts while everything else reads the name as a
// Python file.
QStringList fromCommandLine(int argc, const char* const* argv, QStringList* refused = nullptr);
QStringList fromCommandLine(int argc, const char* const* argv, const QByteArray& workingDirectory,
                            QStringList* refused = nullptr);

// Whether an argument (as fromCommandLine gives it, or as a second launch hands it over) holds
// a NUL character, itself or percent-encoded in a URL.
bool holdsNul(const QString& argument);

} // namespace LaunchArguments
