#pragma once

#include <QString>
#include <QStringList>

// The command line of the executable: every argument is a file, a folder or a kelvoedit:
// link, also one that starts with "-" (Qt takes its own options out of argv first).
namespace LaunchArguments {

// The arguments after the program name (once Qt has taken its own out of argv), as text that
// loses no byte. A name on this system is bytes that need not be UTF-8 ("caf\xE9"), and its
// decoded text ("caf\uFFFD") may name another file. So a path argument that is not UTF-8,
// or that is relative to a working folder whose path is not, becomes the absolute file: URL
// of its real bytes, the form the desktop hands over too; every other argument is its text.
QStringList fromCommandLine(int argc, const char* const* argv);
QStringList fromCommandLine(int argc, const char* const* argv, const QByteArray& workingDirectory);

} // namespace LaunchArguments
