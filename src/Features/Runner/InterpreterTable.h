#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// How a file of one extension is run: the program to start and the arguments that
// go before the file's path.
struct RunnerConfig {
    QString executable;
    QStringList arguments;
    // The file compiles into a program first: the path of that program (in a private
    // folder made for the run) follows the file's path as one more argument.
    bool needsBuildOutput = false;
    // A program the command line starts before the file runs (Rust's compiler), else empty.
    QString compiler{};

    friend bool operator==(const RunnerConfig&, const RunnerConfig&) = default;
};

// Where interpreters are looked for. Tests replace both functions.
struct ProgramLookup {
    // The path of an executable of that name, or empty.
    std::function<QString(const QString& name)> find;
    // Whether a fixed path is an executable file.
    std::function<bool(const QString& path)> isExecutable;

    // The folders below, then the absolute entries of PATH; only programs that the system or
    // the user installed (ProcessSupport::isTrustedProgram) count.
    static ProgramLookup system();
};

namespace InterpreterTable {

// "/usr/local/bin/", "/usr/bin/", "/opt/homebrew/bin/", "/opt/local/bin/" and
// "~/.local/bin/", each followed by `name`, in the order they are tried.
QStringList candidatePaths(const QString& name);

// The first executable of `name` in candidatePaths(), else through PATH, else empty.
QString findExecutable(const QString& name);

// The shell for command lines: /bin/zsh where it exists, else /bin/bash, else /bin/sh.
QString commandShell(const ProgramLookup& lookup);

// The runner for a lower-cased extension without its dot; none when nothing runs it.
// Lookups are made on every call, so a program installed meanwhile is found. `folder` is the
// folder of the file to run: TypeScript takes the tsx of the project that holds it, as npx would,
// from the nearest node_modules/.bin at or above it, else tsx through the lookup.
std::optional<RunnerConfig> runnerFor(const QString& extension, const ProgramLookup& lookup,
                                      const QString& folder = {});

// The nearest `folder`/node_modules/.bin/`name` at or above `folder` (whether or not it may be
// started), else empty.
QString nearestProjectProgram(const QString& folder, const QString& name);

} // namespace InterpreterTable
