/*
 * Runs one command line in the shell with standard output and error on non-blocking pipes, which a
 * worker thread reads, decodes, parses and appends under a mutex to a bounded buffer. The main
 * thread hears of new text through one queued outputAvailable() at a time and takes it with
 * takeOutput(). The command ends only when two things have happened: the shell has ended, which
 * sets m_drain and wakes the reader through an eventfd, and the reader itself has ended.
 * completeWhenDone() signals only once both are in.
 */
#include "ShellCommand.h"

#include "Services/ProcessSupport.h"
#include "Style/SystemColors.h"

#include <QCoreApplication>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes asked for by each read(); each read is decoded, parsed and published before the next one.
constexpr qsizetype readSize = 1 << 16;
// Once the shell has ended, what is still in the pipes is read; a job it left running in
// the background may go on writing, so the reading stops after this many reads per stream.
constexpr int maxDrainReads = 64;

// Adds one to the eventfd counter, which makes the reader's poll() return; a descriptor already
// closed (-1) is ignored.
void wake(int fd) {
    if (fd < 0)
        return;
    const quint64 one = 1;
    [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
}

} // namespace

ShellCommand::ShellCommand(QObject* parent) : QObject(parent) {}

// The signals are disconnected before waiting, so processEnded() cannot run during destruction;
// the reader thread is joined last.
ShellCommand::~ShellCommand() {
    if (m_running)
        ProcessSupport::signalGroup(m_group, SIGKILL);
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning)
            m_process->waitForFinished(2000);
    }
    stopReader();
}

void ShellCommand::start(const Launch& launch) {
    int outputPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    m_buffer = std::make_unique<TerminalOutputBuffer>(launch.maxLines, launch.maxLineLength);
    m_running = true;
    // On a setup failure, every descriptor opened so far is closed and both ends are marked done.
    // The queued completeWhenDone() then reports failedToStart() after start() returns; m_running
    // was set above so that it can.
    if (::pipe2(outputPipe, O_CLOEXEC) != 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0 ||
        (m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0) {
        const QString reason = QString::fromLocal8Bit(::strerror(errno));
        for (int fd : {outputPipe[0], outputPipe[1], errorPipe[0], errorPipe[1]})
            if (fd >= 0)
                ::close(fd);
        m_failure = reason;
        m_processEnded = true;
        m_readerEnded = true;
        QMetaObject::invokeMethod(this, &ShellCommand::completeWhenDone, Qt::QueuedConnection);
        return;
    }
    ::fcntl(outputPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(errorPipe[0], F_SETFL, O_NONBLOCK);

    m_process = new QProcess(this);
    m_process->setProgram(launch.shell);
    m_process->setArguments({QStringLiteral("-c"), launch.commandLine});
    m_process->setWorkingDirectory(launch.workingDirectory);
    m_process->setProcessEnvironment(launch.environment);
    ProcessSupport::prepareWithOutputPipes(*m_process, outputPipe[1], errorPipe[1]);
    connect(m_process, &QProcess::finished, this, &ShellCommand::processEnded);
    // Only a failure to start is handled here; a shell that runs and then crashes still ends
    // through finished().
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || m_processEnded)
            return;
        m_failure = m_process->errorString();
        processEnded();
    });

    const bool dark = launch.darkAppearance;
    // The thread gets its descriptors by value and never reads m_wakeFd, which stopReader()
    // resets.
    m_reader = std::thread([this, out = outputPipe[0], err = errorPipe[0], wakeFd = m_wakeFd, dark] {
        readLoop(out, err, wakeFd, dark);
    });
    m_process->start();
    // The child has its copies; ours must go, or the pipes would never report their end.
    ::close(outputPipe[1]);
    ::close(errorPipe[1]);
    m_group = m_process->processId();
}

// Each stream has its own decoder and parser, so a character or sequence split across two reads
// stays whole; standard error always shows red.
void ShellCommand::readLoop(int outputFd, int errorFd, int wakeFd, bool dark) {
    struct Stream {
        int fd;
        Utf8StreamDecoder decoder;
        ANSIParser parser;
    };
    Stream streams[2] = {{outputFd, {}, ANSIParser(dark)}, {errorFd, {}, ANSIParser(dark)}};
    streams[1].parser.setFixedColor(SystemColors::color(SystemColor::red, dark).rgb());
    std::vector<char> chunk(readSize);
    AnsiText piece;

    // outputAvailable() is queued only when no notice is pending; takeOutput() clears the flag.
    const auto publish = [this, &piece] {
        if (piece.isEmpty())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_buffer->append(piece);
        }
        piece.clear();
        if (!m_notifyPending.exchange(true))
            QMetaObject::invokeMethod(this, &ShellCommand::outputAvailable, Qt::QueuedConnection);
    };
    // Reads one stream; false once it has ended.
    const auto readStream = [&](Stream& s, int maxReads) {
        for (int i = 0; i < maxReads; ++i) {
            const ssize_t n = ::read(s.fd, chunk.data(), chunk.size());
            if (n > 0) {
                s.parser.feed(s.decoder.decode(QByteArray::fromRawData(chunk.data(), n)), piece);
                publish();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            return false; // end of stream or a read error
        }
        return true;
    };

    bool open[2] = {true, true};
    // The eventfd always goes last, so fds[count - 1] is the wake entry.
    while (!m_stop.load() && (open[0] || open[1])) {
        pollfd fds[3];
        int count = 0;
        int index[2] = {-1, -1};
        for (int i = 0; i < 2; ++i)
            if (open[i]) {
                index[i] = count;
                fds[count++] = {streams[i].fd, POLLIN, 0};
            }
        fds[count++] = {wakeFd, POLLIN, 0};
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Reading resets the eventfd counter, so poll() does not report it again at once.
        if (fds[count - 1].revents & POLLIN) {
            quint64 value = 0;
            [[maybe_unused]] const auto r = ::read(wakeFd, &value, sizeof value);
        }
        if (m_stop.load())
            break;
        // Once the shell has ended, each open stream is read without waiting on poll(), up to 64
        // reads of 65,536 bytes (4 MiB). The loop then stops, even if a background job keeps a
        // pipe open.
        const bool draining = m_drain.load();
        for (int i = 0; i < 2; ++i) {
            if (!open[i])
                continue;
            if (draining || (fds[index[i]].revents & (POLLIN | POLLHUP | POLLERR)))
                open[i] = readStream(streams[i], draining ? maxDrainReads : 16);
        }
        if (draining)
            break;
    }
    // Flushes the bytes and any CR still held by each decoder and parser before closing.
    for (Stream& s : streams) {
        s.parser.feed(s.decoder.finish(), piece);
        s.parser.finish(piece);
        publish();
        ::close(s.fd);
    }
    QMetaObject::invokeMethod(this, &ShellCommand::readerEnded, Qt::QueuedConnection);
}

// m_drain is set before the wake, so the woken loop sees it.
void ShellCommand::processEnded() {
    if (m_processEnded)
        return;
    m_processEnded = true;
    m_drain.store(true);
    wake(m_wakeFd);
    completeWhenDone();
}

void ShellCommand::readerEnded() {
    m_readerEnded = true;
    if (m_reader.joinable())
        m_reader.join();
    completeWhenDone();
}

// Clearing m_running makes the one signal emitted here the last.
void ShellCommand::completeWhenDone() {
    if (!m_running || !m_processEnded || !m_readerEnded)
        return;
    m_running = false;
    if (m_failure.isEmpty())
        emit finished();
    else
        emit failedToStart(m_failure);
}

// The eventfd is closed only after the join, since the thread polls it.
void ShellCommand::stopReader() {
    m_stop.store(true);
    wake(m_wakeFd);
    if (m_reader.joinable())
        m_reader.join();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
}

void ShellCommand::interrupt(int graceMilliseconds) {
    if (m_running)
        // The kill after the grace outlives this command: what the command left running in
        // its group goes too when the terminal closes or the next command starts meanwhile.
        ProcessSupport::interruptGroup(m_group, graceMilliseconds, QCoreApplication::instance());
}

void ShellCommand::kill() {
    if (m_running)
        ProcessSupport::signalGroup(m_group, SIGKILL);
}

// The flag is cleared before the take, so text published meanwhile sends a fresh notice instead of
// being missed.
AnsiText ShellCommand::takeOutput() {
    m_notifyPending.store(false);
    std::lock_guard lock(m_mutex);
    return m_buffer ? m_buffer->take() : AnsiText();
}
