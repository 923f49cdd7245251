#pragma once

#include "Features/Runner/InterpreterTable.h"
#include "Models/Language.h"
#include "Services/MemoryPolicy.h"
#include "Services/OutputTranscript.h"
#include "Services/ProcessSupport.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTemporaryDir;

// The application's one runner of documents' code. It starts the interpreter that the
// file's extension calls for, posts every piece of output as codeOutput (standard error
// with "[ERROR] " before it) and ends with an exit line. One run at a time.
//
// The program's output is read from its pipes into one buffer and decoded into one text that
// both live as long as the run: what a turn of the event loop reads is posted as one piece,
// and no memory is taken per read. The transcript keeps what was read as the UTF-8 it came
// in, so it copies each byte once and decodes nothing until someone asks for the text.
class CodeRunner : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(bool success)>;

    explicit CodeRunner(QObject* parent = nullptr);
    ~CodeRunner() override;

    // True from the start of a run until its program has ended or failed to launch.
    bool isRunning() const { return m_isRunning; }
    // The runner's own transcript of the current run. It and stderrBuffer keep at most the
    // newest outputLimit characters, the dropped start replaced by droppedOutputLine.
    QString output() const { return m_output.text(); }
    // The same transcript, for a reader that takes it in pieces (OutputTranscript::read).
    const OutputTranscript& transcript() const { return m_output; }
    // How many characters at the start of transcript() are the run's opening line ("Running
    // " and the file name), which is the runner's own and never posted; 0 when there is none
    // or the start has been dropped.
    qsizetype headerLength() const { return m_output.hasDropped() ? 0 : m_headerLength; }
    void setOutput(const QString& output);
    // What the current or last run wrote to standard error, without any prefix.
    QString stderrBuffer() const { return m_stderrBuffer; }
    // The status of the last run that ended; none while a run goes on and after a failed launch.
    std::optional<int> lastExitCode() const { return m_lastExitCode; }

    // Runs a saved file with the program its extension calls for; returns at once.
    // The completion receives true exactly when the program exited with status 0.
    void run(const QUrl& file, Completion completion);
    // Runs unsaved text through a temporary file with the language's extension.
    void runCode(const QString& code, Language language, Completion completion);

    // Interrupts the running program and everything it started (SIGINT to its process
    // group); whatever still runs after the grace period is killed. Nothing when idle.
    void interrupt();
    // Ends the running program and its whole process group at once (the editor is closing).
    void terminate();

    // Where interpreters are looked for (tests replace it).
    void setProgramLookup(ProgramLookup lookup);
    // How long interrupt() waits before it kills; 3 seconds unless changed.
    void setInterruptGracePeriod(int milliseconds);

    // The work reading output took since the runner was made, for tests that bound it.
    struct ReadWork {
        qsizetype reads = 0;             // reads that returned output
        qsizetype pieces = 0;            // pieces posted
        qsizetype pieceBuffers = 0;      // times the decoded text needed memory of its own
        qsizetype transcriptBytes = 0;   // bytes copied into the transcript
        qsizetype transcriptEncoded = 0; // characters the transcript had to encode as UTF-8
    };
    ReadWork readWork() const;

signals:
    void isRunningChanged();
    void outputChanged();
    void stderrBufferChanged();
    void lastExitCodeChanged();

private:
    void start(const QString& path, Completion completion, std::unique_ptr<QTemporaryDir> sourceFolder);
    // Why the run is refused because of the programs it would start: one of them (a fixed path,
    // a project's tsx, the compiler) could have been put there by someone else, or a version
    // file in `folder` or above would make a shim start another program. None when it may run.
    static std::optional<QString> programRefusal(const RunnerConfig& config, const QString& folder);
    // Why the file at `path` is not run because of the source encoding it declares, or none.
    static std::optional<QString> encodingRefusal(const QString& path, const QString& extension);
    void launch(const RunnerConfig& config, const QString& path, const QString& buildOutput);
    // One of the program's two output streams, read from a pipe of our own.
    struct Stream {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        Utf8StreamDecoder decoder;
        bool isError = false;
    };
    // Makes the pipes and watches their read ends; the write ends are for the program.
    bool openStreams(int& outputWriteEnd, int& errorWriteEnd);
    enum class ReadMode {
        running,  // what the pipe has now
        draining, // the program has ended: an empty pipe ends the stream
        closing,  // no more reading: the stream ends now
    };
    // Reads what the stream has (a few reads at most) and posts it as one piece; the end of
    // the stream closes it.
    void readStream(Stream& stream, ReadMode mode);
    void closeStream(Stream& stream);
    void closeStreams();
    // The decoded text of the next piece starts with `prefix`, in memory it already has
    // unless a receiver kept the last piece.
    void startPiece(QStringView prefix);
    // Keeps a run of the piece's text in the transcript: the bytes it was read as where they
    // decode to exactly that text, else the text itself.
    void transcribe(QByteArrayView bytes, QStringView text, bool clean, bool isError);
    void forwardPiece(bool isError);
    void processFinished(int code, QProcess::ExitStatus how);
    // "Process exited with code N" for a program that exited; a run the user stopped says
    // so, and one ended by a signal names it.
    static QString exitLineFor(int code, bool bySignal, bool stopped);
    void launchFailed(const QString& description);
    // Ends the run: forgets its folders and hands the outcome to its completion.
    void endRun(bool success);
    void reportError(const QString& text, bool replaceOutput);

    void setIsRunning(bool running);
    void appendOutput(const QString& text);
    void setStderrBuffer(const QString& text);
    void appendStderr(QStringView text);
    void setLastExitCode(std::optional<int> status);

    bool m_isRunning = false;
    OutputTranscript m_output;
    qsizetype m_headerLength = 0;
    QString m_stderrBuffer;
    std::optional<int> m_lastExitCode;

    // The last run's process: kept after it ended until the next launch replaces it.
    QProcess* m_process = nullptr;
    Stream m_stdout;
    Stream m_stderr{-1, nullptr, {}, true};
    std::unique_ptr<MemoryPolicy::LargeBlock> m_readBuffer; // one read's bytes, for the whole run
    QString m_piece;                                        // the piece being decoded, posted, then reused
    bool m_pieceTranscribed = false; // whether the transcript has the piece's start yet
    ReadWork m_readWork;
    Completion m_completion;
    std::unique_ptr<QTemporaryDir> m_sourceFolder; // the temporary file of an unsaved run
    std::unique_ptr<QTemporaryDir> m_buildFolder;  // the compiled program of a Rust run
    quint64 m_runNumber = 0;
    bool m_stopRequested = false; // interrupt() or terminate() was asked for this run

    ProgramLookup m_lookup;
    int m_gracePeriod = 3000;
};
