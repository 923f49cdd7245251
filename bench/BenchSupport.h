// Small helpers the bench programs share: timing, figures, memory, files, git and the event
// loop. Header only, because every bench/*.cpp is its own program.
//
// Every bench also runs in a short form, with KELVO_BENCH_SHORT=1 in the environment: small
// inputs and few rounds, so that a test run can show that each bench still works from start to
// end (under the sanitizers too). Its figures mean nothing and no goal is checked; it exits 0
// when the bench worked.
#pragma once

#include "App/AppState.h"
#include "Core/Editor/EditorContainerView.h"
#include "Features/SourceControl/GitProcess.h"
#include "Services/AppPaths.h"
#include "Services/UserNotices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

// Whether this is the short run (KELVO_BENCH_SHORT=1).
inline bool isShort() {
    return qEnvironmentVariableIntValue("KELVO_BENCH_SHORT") == 1;
}

// `full` for a real run, `small` for the short one: an input's size, a count of rounds.
template <typename T> T sized(T full, T small) {
    return isShort() ? small : full;
}

// git runs off the main thread: starts the work (`start` gets its completion) and turns the
// event loop, waiting for events rather than spinning, until the completion has run.
template <typename Start> void awaitGit(Start start) {
    bool done = false;
    start([&done](auto&&...) { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The one value a question or operation replies with (whether a repository opened, the
// commits of a log): `start` asks, handing on the reply it is given, and the event loop turns
// until the reply has come.
template <typename T, typename Start> T awaitReply(Start start) {
    T reply{};
    awaitGit([&](auto done) {
        start([&reply, done](T value) {
            reply = std::move(value);
            done();
        });
    });
    return reply;
}

inline double ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The middle value (the upper one of an even count); 0 for no values.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// p from 0 to 1; 1 is the largest value. Wants at least one value.
inline double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The calling thread's own CPU time: on a busy machine wall time also holds the waits for a core.
inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// User and system time of the whole process, every thread.
inline double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A "Vm...:" line of /proc/self/status in KiB, or -1 where it cannot be read.
inline long procStatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const qsizetype length = qsizetype(std::strlen(field));
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(length).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

inline long residentKiB() {
    return procStatusKiB("VmRSS:");
}

// The largest the resident memory has been (the high-water mark).
inline long peakResidentKiB() {
    return procStatusKiB("VmHWM:");
}

// 0 where it cannot be read.
inline double currentRssMiB() {
    const long kib = residentKiB();
    return kib < 0 ? 0 : double(kib) / 1024.0;
}

inline double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Written and on disk: a bench's own large write, still being flushed, would otherwise hold up
// the small writes (settings) of what it measures.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
           ::fsync(file.handle()) == 0;
}

// For building a bench's files, where going on without one would measure nonsense.
inline void writeFileOrExit(const QString& path, const QByteArray& bytes) {
    if (!writeFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Runs git in repo with input on its standard input. On failure prints the command and git's
// error output and returns false; output (where given) gets the standard output.
inline bool git(const QString& repo, const QStringList& args, const QByteArray& input = {},
                QByteArray* output = nullptr) {
    QProcess p;
    p.setWorkingDirectory(repo);
    p.start(GitProcess::findGit(), args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (output)
        *output = p.readAllStandardOutput();
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "git %s failed: %s\n", qPrintable(args.join(' ')),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// One git command run without Qt: posix_spawn, both pipes drained with poll. Returns the bytes
// git wrote to both.
inline size_t runDirect(const QByteArray& gitPath, const QString& repo, const QStringList& args) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<QByteArray> storage = {gitPath, "-C", repo.toUtf8()};
    for (const QString& a : args)
        storage.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, gitPath.constData(), &actions, nullptr, argv.data(), environ) != 0)
        std::exit(1);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    size_t total = 0;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        poll(fds, 2, -1);
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = read(fd.fd, buffer, sizeof buffer);
            if (n > 0) {
                total += size_t(n);
            } else {
                close(fd.fd);
                fd.fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return total;
}

// KELVO_BENCH_SHORT=1: a small input, figures printed, no goal enforced (every bench runs once
// this way in CI, so none breaks unseen).
inline bool shortMode() {
    return qEnvironmentVariableIntValue("KELVO_BENCH_SHORT") != 0;
}

// Offscreen, unless the caller chose a platform (to watch a bench on a display).
inline void offscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// git with a configuration of our own under `home`: the user's settings must not change
// what is measured, and nothing may wait for a password.
inline void isolateGit(const QString& home) {
    qputenv("HOME", home.toUtf8());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_AUTHOR_NAME", "Bench");
    qputenv("GIT_AUTHOR_EMAIL", "bench@example.invalid");
    qputenv("GIT_COMMITTER_NAME", "Bench");
    qputenv("GIT_COMMITTER_EMAIL", "bench@example.invalid");
    qputenv("GIT_TERMINAL_PROMPT", "0");
}

// Seconds /bin/sh takes to run with `arguments`, its standard input empty.
inline double shellSeconds(const QStringList& arguments) {
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

// Lets posted events (layouts, paints, deferred deletes) run without waiting for new ones.
inline void idle(int rounds = 3) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// Starts the editor's deferred colouring pass at once and turns the event loop, waiting for
// events rather than spinning, until the pass has been applied; then lets what it posted run.
inline void awaitDeferredPass(EditorContainerView& container) {
    container.startDeferredPassNow();
    while (container.isDeferredPassPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    idle();
}

// The caret into the middle of a text of `lines` lines (8 characters into the line), shown in
// the middle of the view: where a keystroke costs what it costs anywhere in a long file.
inline void caretToMiddle(QPlainTextEdit& text, int lines) {
    QTextCursor cursor = text.textCursor();
    cursor.setPosition(text.document()->findBlockByNumber(lines / 2).position() + 8);
    text.setTextCursor(cursor);
    text.centerCursor();
}

// A typed character as the keyboard sends it: press and release.
inline void typeCharacter(QWidget* target, QChar c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

// The longest time the event loop was kept from a 1 ms timer between start() and stop(): how
// long the main thread was busy at a stretch (the first stretch from start() on).
class StallMeter : public QObject {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start() {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start(1);
    }
    double stop() {
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    void tick() {
        const double now = ms(m_clock);
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

// Opens `url` as the user would and turns the event loop until its tab is there (a large file
// is read on a worker and arrives later), then makes that tab the current one. A file that
// cannot be opened ends the bench with the reason.
inline DocumentPtr openAndWait(AppState& state, const QUrl& url) {
    QString failure;
    QObject context;
    QObject::connect(
        &UserNotices::shared(), &UserNotices::posted, &context,
        [&failure](const UserNotice& notice) { failure = notice.title + u' ' + notice.message; });
    state.openFile(url);
    for (;;) {
        const QList<DocumentPtr> documents = state.documents();
        for (int i = 0; i < documents.size(); ++i) {
            if (documents[i]->fileURL() == url) {
                state.setCurrentDocumentIndex(i);
                idle();
                return documents[i];
            }
        }
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(url.toLocalFile()), qPrintable(failure));
            std::exit(1);
        }
        // The tab and a failure both come as events: wait for them rather than spinning.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

namespace detail {

// A runtime folder of this bench's own where the session's one does not serve: the runner and
// the terminal work only in a folder that nobody else can write to, below folders that only the
// system or this user can write to, and the temporary folder (where a bench's home often is) is
// none. Tried below /run/user/<uid>, /run (for root) and the folder of this program; removed
// when the bench ends. Needs the application object.
inline std::unique_ptr<QTemporaryDir> ownRuntimeWhereNeeded() {
    if (!AppPaths::privateWorkDirectory().isEmpty())
        return nullptr;
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    QStringList places = {QStringLiteral("/run/user/%1").arg(::geteuid())};
    if (::geteuid() == 0)
        places << QStringLiteral("/run");
    places << QCoreApplication::applicationDirPath();
    for (const QString& place : places) {
        if (!QFileInfo(place).isDir())
            continue;
        auto runtime = std::make_unique<QTemporaryDir>(place + QStringLiteral("/kelvo-bench-XXXXXX"));
        if (!runtime->isValid())
            continue;
        QFile::setPermissions(runtime->path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime->path().toUtf8());
        if (!AppPaths::privateWorkDirectory().isEmpty())
            return runtime;
    }
    if (before.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", before);
    return nullptr;
}

} // namespace detail

// A new private folder for the bench's files, inside the folder where the editor keeps its
// temporary work (so that the runner and the terminal accept it); see ownRuntimeWhereNeeded.
// Ends the bench, saying why, when there is none. Needs the application object.
inline std::unique_ptr<QTemporaryDir> makePrivateFolder(const QString& purpose) {
    static const std::unique_ptr<QTemporaryDir> runtime = detail::ownRuntimeWhereNeeded();
    QString error;
    auto folder = AppPaths::makePrivateTemporaryDirectory(purpose, &error);
    if (!folder) {
        std::fprintf(stderr, "no private folder for the bench's files: %s\n", qPrintable(error));
        std::exit(1);
    }
    return folder;
}

} // namespace bench
