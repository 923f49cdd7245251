#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelvotest {

// Points HOME, the XDG folders and git's global configuration into `root`.
void isolateEnvironment(const QString& root);

// The temporary home of this test process.
QString testHome();

// A folder that only root or this user can write to, as can every folder above it (unlike the
// temporary folder), for runtime and home folders that must be private up to the root: the
// session's runtime folder, /run/user/<uid>, or /run for root. Empty when there is none.
QString safeBase();
// Makes XDG_RUNTIME_DIR a new private folder below safeBase() (removed by removeSafeRuntime()).
void useSafeRuntime();
void removeSafeRuntime();

// Removes the folder at `path` and everything in it by the names' bytes, so names that are
// not UTF-8 go too.
void removeTree(const QString& path);

// Runs a program (no shell) in `workDir` and returns its exit code; output goes to *out.
int runProgram(const QString& program, const QStringList& args, const QString& workDir = {},
               QByteArray* out = nullptr, const QByteArray& input = {});

// Writes bytes to a file (creating folders); returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace kelvotest
