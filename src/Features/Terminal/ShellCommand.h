#pragma once

#include "Features/Terminal/TerminalOutputBuffer.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class QProcess;

// One command line run by the shell, asynchronously, in a process group of its own with
// the null device as standard input. Its two output streams are read and turned into
// coloured text on a thread of its own; the window takes the text in batches
// (takeOutput()) whenever outputAvailable() says there is some.
class ShellCommand : public QObject {
    Q_OBJECT
public:
    struct Launch {
        QString shell;
        QString commandLine;
        QString workingDirectory;
        QProcessEnvironment environment;
        bool darkAppearance = true;
        qsizetype maxLines = TerminalOutputBuffer::defaultMaxLines;
        qsizetype maxLineLength = TerminalOutputBuffer::defaultMaxLineLength;
    };

    explicit ShellCommand(QObject* parent = nullptr);
    // Kills whatever of the command still runs.
    ~ShellCommand() override;

    // Starts the command; finished() or failedToStart() follows exactly once.
    void start(const Launch& launch);
    // From start() until finished() or failedToStart().
    bool isRunning() const { return m_running; }
    qint64 processGroup() const { return m_group; }

    // SIGINT to the group; what is left of it after `graceMilliseconds` is killed.
    void interrupt(int graceMilliseconds);
    // SIGKILL to the group at once.
    void kill();

    // Output read since the last call: standard output in its own colours, standard error red.
    AnsiText takeOutput();

signals:
    // There is output to take (sent once until it has been taken).
    void outputAvailable();
    // The shell has ended and everything it wrote has been read.
    void finished();
    void failedToStart(const QString& reason);

private:
    void readLoop(int outputFd, int errorFd, int wakeFd, bool dark);
    void processEnded();
    void readerEnded();
    void completeWhenDone();
    void stopReader();

    QProcess* m_process = nullptr;
    qint64 m_group = 0;
    bool m_running = false;
    bool m_processEnded = false;
    bool m_readerEnded = false;
    QString m_failure;

    std::thread m_reader;
    int m_wakeFd = -1;
    std::atomic<bool> m_drain{false}; // the shell has ended: read what is left, then stop
    std::atomic<bool> m_stop{false};  // stop at once
    std::atomic<bool> m_notifyPending{false};
    std::mutex m_mutex;
    std::unique_ptr<TerminalOutputBuffer> m_buffer; // guarded by m_mutex
};
