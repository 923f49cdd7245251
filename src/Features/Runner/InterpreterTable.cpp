#include "InterpreterTable.h"

#include "Services/AppPaths.h"
#include "Services/ProcessSupport.h"

#include <QDir>
#include <QFileInfo>

ProgramLookup ProgramLookup::system() {
    return {InterpreterTable::findExecutable, [](const QString& path) {
                const QFileInfo info(path);
                return info.isFile() && info.isExecutable() && ProcessSupport::isTrustedProgram(path);
            }};
}

namespace InterpreterTable {

namespace {

// The looked-up program, else the fixed path that stands in for it.
QString lookUp(const ProgramLookup& lookup, const QString& name, const QString& fallback) {
    const QString found = lookup.find(name);
    return found.isEmpty() ? fallback : found;
}

// A fixed path of the original platform; where it is missing here, the same program through PATH.
QString fixedPath(const ProgramLookup& lookup, const QString& path, const QString& name) {
    if (lookup.isExecutable(path))
        return path;
    const QString found = lookup.find(name);
    return found.isEmpty() ? path : found;
}

// Compiles into the program path given as $3 and runs it only when compiling worked.
// The paths stay arguments of the shell and never become part of its command text. The compiler
// runs in the private build folder: the rustup proxy takes its toolchain from a
// rust-toolchain(.toml) in the folder it runs in or above, and such a file can name any folder
// (`path = "..."`) whose rustc it then starts. The program itself runs in the file's folder.
const char* const rustCommandLine = R"((cd -- "${3%/*}" && "$1" --edition 2021 -o "$3" "$2") && "$3")";

} // namespace

QStringList candidatePaths(const QString& name) {
    return {"/usr/local/bin/" + name, "/usr/bin/" + name, "/opt/homebrew/bin/" + name,
            "/opt/local/bin/" + name, AppPaths::homeDirectory() + "/.local/bin/" + name};
}

QString findExecutable(const QString& name) {
    return ProcessSupport::findExecutable(candidatePaths(name), name);
}

QString commandShell(const ProgramLookup& lookup) {
    for (const char* shell : {"/bin/zsh", "/bin/bash"})
        if (lookup.isExecutable(shell))
            return shell;
    return "/bin/sh";
}

QString nearestProjectProgram(const QString& folder, const QString& name) {
    if (!folder.startsWith(u'/'))
        return {};
    for (QDir dir(QDir::cleanPath(folder));;) {
        const QString candidate = dir.filePath(QStringLiteral("node_modules/.bin/") + name);
        if (QFileInfo::exists(candidate))
            return candidate;
        if (dir.isRoot() || !dir.cdUp())
            return {};
    }
}

std::optional<RunnerConfig> runnerFor(const QString& extension, const ProgramLookup& lookup,
                                      const QString& folder) {
    if (extension == "py")
        return RunnerConfig{lookUp(lookup, "python3", "/usr/bin/python3"), {"-u"}};
    if (extension == "js")
        return RunnerConfig{lookUp(lookup, "node", "/usr/local/bin/node"), {}};
    if (extension == "ts") {
        const QString tsNode = lookup.find("ts-node");
        if (!tsNode.isEmpty())
            return RunnerConfig{tsNode, {}};
        // The tsx that npx would pick, started without npx: npx reads the project's .npmrc (which
        // can point it at other folders and options) and may download a package to run.
        const QString projectTsx = nearestProjectProgram(folder, QStringLiteral("tsx"));
        if (!projectTsx.isEmpty())
            return RunnerConfig{projectTsx, {}};
        return RunnerConfig{lookUp(lookup, "tsx", "/usr/local/bin/tsx"), {}};
    }
    if (extension == "sh" || extension == "bash")
        return RunnerConfig{"/bin/bash", {}};
    if (extension == "zsh")
        return RunnerConfig{commandShell(lookup), {}};
    if (extension == "rb")
        return RunnerConfig{lookUp(lookup, "ruby", "/usr/bin/ruby"), {}};
    if (extension == "php")
        return RunnerConfig{lookUp(lookup, "php", "/usr/local/bin/php"), {}};
    if (extension == "swift")
        return RunnerConfig{fixedPath(lookup, "/usr/bin/swift", "swift"), {}};
    if (extension == "go")
        return RunnerConfig{lookUp(lookup, "go", "/usr/local/go/bin/go"), {"run"}};
    if (extension == "rs") {
        const QString rustc = lookup.find("rustc");
        if (rustc.isEmpty())
            return std::nullopt;
        return RunnerConfig{commandShell(lookup), {"-c", rustCommandLine, "sh", rustc}, true, rustc};
    }
    return std::nullopt;
}

} // namespace InterpreterTable
