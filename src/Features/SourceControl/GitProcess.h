#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// What one finished (or unstartable) git process left behind.
struct GitProcessResult {
    bool started = false;
    QString startError; // why git could not be started
    bool crashed = false;
    // Ended (or never started) because it was asked to stop; never a success.
    bool stopped = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return started && !stopped && !crashed && exitCode == 0; }
    // Standard error, else standard output, else "git exited " and the status; for a
    // process that never started, the start error.
    QString failureMessage() const;
};

// Runs the git executable as a child process and waits for it without a time limit.
// Usable on any thread: the process lives only for the call.
namespace GitProcess {

// The first executable of the usual install places, else "git" found through PATH,
// else "/usr/bin/git". Looked up for every process.
QString findGit();

// Variables set for one git in addition to the application's environment.
using Environment = QList<std::pair<QString, QString>>;

// Runs git with `args` in `workingFolder`. Both pipes are drained while git runs, so
// large output cannot stall it. Standard input is the null device unless `input` is
// given, in which case it is written to git and then closed.
GitProcessResult run(const QStringList& args, const QString& workingFolder,
                     const std::optional<QByteArray>& input = std::nullopt,
                     const Environment& environment = {});

// Set from any thread to stop a running git: its process group gets SIGTERM, so git can
// clean up what it made (a clone removes the folder it created), and SIGKILL once git itself
// has ended or a short grace is over, whichever comes first (what it started goes too).
using Cancellation = std::shared_ptr<std::atomic_bool>;

// While one lives, every git the calling thread runs stops once `cancel` is set, and none
// starts after that.
class CancelScope {
public:
    explicit CancelScope(Cancellation cancel);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    Cancellation m_outer;
};

// As `run`, but stops git once `cancel` is set. A stopped git's result is a failure.
// Every way of running stops git when the application ends (BackgroundWork::ending()) or
// the thread's CancelScope asks for it: SIGTERM to its process group, SIGKILL to the whole
// group a moment later.
GitProcessResult run(const QStringList& args, const QString& workingFolder, const Cancellation& cancel);

// Called with each piece of standard output as git prints it, and with an empty piece now
// and then while git prints nothing; returns false to stop git.
using OutputSink = std::function<bool(const QByteArray& piece)>;

// As `run`, but hands standard output to `sink` while git runs instead of keeping it (the
// result's standardOutput stays empty). A git stopped by the sink, or by the application's
// end, is a failure.
GitProcessResult runStreaming(const QStringList& args, const QString& workingFolder, const OutputSink& sink);

} // namespace GitProcess
