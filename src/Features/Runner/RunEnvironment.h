#pragma once

#include <QProcessEnvironment>
#include <QString>

// What the runner's programs start with. Interpreters often find the next program through PATH
// ("#!/usr/bin/env node" in npx, go's tools), so PATH holds only folders that the system or the
// user own and nobody else can write to.
namespace RunEnvironment {

// The entries of a PATH value that are absolute folders passing ProcessSupport::isTrustedFolder,
// in order, each once; "/usr/local/bin:/usr/bin:/bin" (those of them that pass) when none does.
QString safePath(const QString& path);

// The application's environment with PATH made safe (safePath) and go held to the installed
// toolchain (GOTOOLCHAIN=local).
QProcessEnvironment environment();

} // namespace RunEnvironment
