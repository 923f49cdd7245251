#include "GitProcess.h"
#include "Features/SourceControl/RemoteURL.h"

#include "Features/SourceControl/GitArguments.h"
#include "Features/SourceControl/GitOutputParser.h"
#include "Services/BackgroundWork.h"
#include "Services/ProcessSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

QString GitProcessResult::failureMessage() const {
    if (!started)
        return startError;
    // git repeats the URL it was given, password included.
    const QString err = QString::fromUtf8(standardError);
    if (!err.isEmpty())
        return RemoteURL::shown(err);
    const QString out = QString::fromUtf8(standardOutput);
    if (!out.isEmpty())
        return RemoteURL::shown(out);
    if (crashed)
        return QStringLiteral("git crashed");
    return QStringLiteral("git exited ") + QString::number(exitCode);
}

namespace GitProcess {

QString findGit() {
    static const QStringList candidates = {QStringLiteral("/usr/bin/git"),
                                           QStringLiteral("/opt/homebrew/bin/git"),
                                           QStringLiteral("/usr/local/bin/git")};
    const QString found = ProcessSupport::findExecutable(candidates, QStringLiteral("git"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/git") : found;
}

namespace {

// The cancellation of the innermost CancelScope of this thread.
thread_local Cancellation scopeCancel;

bool scopeStopped() {
    return scopeCancel && scopeCancel->load();
}

} // namespace

CancelScope::CancelScope(Cancellation cancel) : m_outer(std::move(scopeCancel)) {
    scopeCancel = std::move(cancel);
}

CancelScope::~CancelScope() {
    scopeCancel = std::move(m_outer);
}

namespace {

// Starts git with its output read through pipes, standard input empty unless `withInput`;
// false, with the reason in `result`, when it does not start.
bool start(QProcess& process, const QStringList& args, const QString& workingFolder, GitProcessResult& result,
           bool withInput = false, const Environment& extra = {}) {
    if (scopeStopped() || BackgroundWork::ending()) {
        result.stopped = true;
        result.startError = QStringLiteral("Stopped");
        return false;
    }
    process.setProgram(findGit());
    process.setArguments(GitArguments::safeConfiguration() + args);
    process.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A git that wants a password fails with its message instead of waiting for a terminal.
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // git goes only where it is pinned (--git-dir and --work-tree): nothing inherited points it
    // at another repository, and no git it starts (in a submodule) looks above the folder it
    // was started in.
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_COMMON_DIR", "GIT_INDEX_FILE",
                             "GIT_OBJECT_DIRECTORY", "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_NAMESPACE",
                             "GIT_PREFIX", "GIT_IMPLICIT_WORK_TREE", "GIT_DISCOVERY_ACROSS_FILESYSTEM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("GIT_CEILING_DIRECTORIES"), workingFolder);
    for (const auto& [name, value] : extra)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    ProcessSupport::prepare(process, !withInput);
    process.start();
    if (!process.waitForStarted(-1)) {
        result.startError = process.errorString();
        return false;
    }
    result.started = true;
    return true;
}

// How long a stopped git gets to remove its lock files before its group is killed.
constexpr qint64 gitStopGraceMilliseconds = 1000;

// Stops git when asked, when the thread's CancelScope asks, or when the application ends:
// SIGTERM to its group first, then SIGKILL to the whole group after the grace, also when git
// itself has ended by then (a hook or filter it started may ignore SIGTERM). git leads its own
// session, so its group id is its process id.
struct GitStopper {
    explicit GitStopper(QProcess& running) : process(running), group(running.processId()) {}

    QProcess& process;
    qint64 group;
    bool stopped = false;
    bool killed = false;
    QElapsedTimer since;

    void stopNow() {
        if (stopped)
            return;
        stopped = true;
        since.start();
        ProcessSupport::signalGroup(group, SIGTERM);
    }
    // One step of waiting: stops git once it is wanted and kills its group once the grace is over.
    void check(bool wanted) {
        if (!stopped && (wanted || scopeStopped() || BackgroundWork::ending()))
            stopNow();
        if (stopped && !killed && since.elapsed() > gitStopGraceMilliseconds) {
            killed = true;
            ProcessSupport::signalGroup(group, SIGKILL);
        }
    }
    // Waits for git to end; `wanted` (when given) asks for it to be stopped. A git that was
    // stopped leaves no process of its group behind: once git itself has ended, its clean-up
    // is done (the grace was for that), and what it started and left goes at once. Whoever
    // waits for the stop hears of it when git has ended, not a grace later.
    void waitForEnd(const std::function<bool()>& wanted = {}) {
        while (!process.waitForFinished(50)) {
            if (process.state() == QProcess::NotRunning)
                break;
            check(wanted && wanted());
        }
        if (stopped && !killed) {
            killed = true;
            ProcessSupport::signalGroup(group, SIGKILL);
        }
    }
};

// What git left once it ended; one that was stopped never reads as a success.
void collect(QProcess& process, GitProcessResult& result, bool stopped = false) {
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    result.stopped = stopped;
    if (stopped && result.exitCode == 0 && !result.crashed)
        result.exitCode = 128 + SIGTERM;
}

} // namespace

GitProcessResult run(const QStringList& args, const QString& workingFolder, const Cancellation& cancel) {
    GitProcessResult result;
    QProcess process;
    if (!start(process, args, workingFolder, result))
        return result;
    GitStopper stopper(process);
    stopper.waitForEnd([&cancel] { return cancel && cancel->load(); });
    collect(process, result, stopper.stopped);
    return result;
}

GitProcessResult runStreaming(const QStringList& args, const QString& workingFolder, const OutputSink& sink) {
    GitProcessResult result;
    QProcess process;
    if (!start(process, args, workingFolder, result))
        return result;
    GitStopper stopper(process);
    // Waiting for output also drains standard error, so git never blocks on either pipe.
    while (!stopper.stopped) {
        if (process.bytesAvailable() == 0 && !process.waitForReadyRead(50)) {
            // git closed its output or ended: the rest is read after it exits.
            if (process.state() == QProcess::NotRunning)
                break;
            // A quiet git is asked too, so one that hangs can be stopped.
            stopper.check(!sink(QByteArray()));
            continue;
        }
        if (process.bytesAvailable() > 0 && !sink(process.readAllStandardOutput()))
            stopper.stopNow();
    }
    stopper.waitForEnd();
    if (!stopper.stopped && process.bytesAvailable() > 0 && !sink(process.readAllStandardOutput()))
        stopper.stopped = true;
    collect(process, result, stopper.stopped);
    result.standardOutput.clear(); // it went to the sink, or was not wanted
    return result;
}

GitProcessResult run(const QStringList& args, const QString& workingFolder,
                     const std::optional<QByteArray>& input, const Environment& environment) {
    GitProcessResult result;
    QProcess process;
    if (!start(process, args, workingFolder, result, input.has_value(), environment))
        return result;
    if (input) {
        process.write(*input);
        process.closeWriteChannel();
    }
    // QProcess keeps reading both pipes (and writing standard input) while it waits.
    GitStopper stopper(process);
    stopper.waitForEnd();
    collect(process, result, stopper.stopped);
    return result;
}

} // namespace GitProcess
