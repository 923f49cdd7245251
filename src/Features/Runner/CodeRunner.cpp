#include "CodeRunner.h"

#include "Features/Runner/ProgramTrust.h"
#include "Features/Runner/RunEnvironment.h"
#include "Features/Runner/SourceEncoding.h"
#include "Features/Runner/VersionFiles.h"
#include "Services/AppPaths.h"
#include "Services/GrowingText.h"
#include "Services/MemoryPolicy.h"
#include "Services/NotificationHub.h"
#include "Services/PathUtilities.h"
#include "Services/PlainLine.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

void postOutput(const QString& text) {
    NotificationHub::shared().post(NotificationName::codeOutput, text);
}

const QString alreadyRunningText =
    QStringLiteral("A program is still running. Wait for it to end or stop it, then run again.\n");

const QString errorPrefix = QStringLiteral("[ERROR] ");

// The pipes hold this much (where the system allows it) and a read takes up to as much, so a
// program that prints fast wakes the runner once per megabyte.
constexpr qsizetype readSize = 1 << 20;
// Reads per turn of the event loop while the program runs; what they bring is one piece.
constexpr int readsPerTurn = 2;
// Once the program has ended, what is still in a pipe is read; a job it left running in the
// background may go on writing, so the reading stops after this many turns' worth of reads.
constexpr int drainTurns = 8;
// Room for the text of one piece: a prefix, the held start of a character and readsPerTurn reads.
constexpr qsizetype pieceCapacity = readsPerTurn * readSize + 64;

} // namespace

CodeRunner::CodeRunner(QObject* parent) : QObject(parent), m_lookup(ProgramLookup::system()) {}

CodeRunner::~CodeRunner() {
    closeStreams();
    if (!m_process)
        return;
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_stopRequested = true;
        ProcessSupport::signalGroup(m_process->processId(), SIGKILL);
        m_process->waitForFinished(2000);
    }
}

void CodeRunner::setOutput(const QString& output) {
    m_headerLength = 0;
    if (output.size() == m_output.size() && output == m_output.text())
        return;
    m_output.clear();
    m_output.append(output);
    emit outputChanged();
}

CodeRunner::ReadWork CodeRunner::readWork() const {
    ReadWork work = m_readWork;
    work.transcriptBytes = m_output.bytesCopied();
    work.transcriptEncoded = m_output.charactersEncoded();
    return work;
}

void CodeRunner::setProgramLookup(ProgramLookup lookup) {
    m_lookup = std::move(lookup);
}

void CodeRunner::setInterruptGracePeriod(int milliseconds) {
    m_gracePeriod = milliseconds;
}

void CodeRunner::run(const QUrl& file, Completion completion) {
    // The program runs in the file's folder, so a relative path would name another file
    // there (and one starting with "-" would be read as an option): always pass it whole.
    const QString path = file.toLocalFile();
    start(path.isEmpty() ? path : QFileInfo(path).absoluteFilePath(), std::move(completion), nullptr);
}

void CodeRunner::runCode(const QString& code, Language language, Completion completion) {
    if (m_isRunning) {
        postOutput(alreadyRunningText);
        if (completion)
            completion(false);
        return;
    }
    // A private folder per run: nobody else can read the code or swap the file before it runs.
    QString folderError;
    auto folder = AppPaths::makePrivateTemporaryDirectory("run", &folderError);
    if (!folder) {
        reportError("Error creating temp file: could not create a private folder for it: " + folderError,
                    true);
        if (completion)
            completion(false);
        return;
    }
    const QString name = "temp_" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + "." +
                         Languages::fileExtension(language);
    QFile file(folder->filePath(name));
    const QByteArray bytes = code.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        reportError("Error creating temp file: " + file.errorString(), true);
        if (completion)
            completion(false);
        return;
    }
    file.close();
    start(file.fileName(), std::move(completion), std::move(folder));
}

void CodeRunner::interrupt() {
    if (!m_isRunning || !m_process)
        return;
    m_stopRequested = true;
    ProcessSupport::interruptGroup(m_process->processId(), m_gracePeriod, this);
}

void CodeRunner::terminate() {
    if (!m_isRunning || !m_process)
        return;
    m_stopRequested = true;
    ProcessSupport::signalGroup(m_process->processId(), SIGKILL);
    m_process->waitForFinished(2000);
}

void CodeRunner::start(const QString& path, Completion completion,
                       std::unique_ptr<QTemporaryDir> sourceFolder) {
    if (m_isRunning) {
        // The running program goes on; the request is refused and says why.
        postOutput(alreadyRunningText);
        if (completion)
            completion(false);
        return;
    }
    const QString extension = PathUtilities::pathExtension(path).toLower();
    const QString folder = QFileInfo(path).absolutePath();
    const std::optional<RunnerConfig> config = InterpreterTable::runnerFor(extension, m_lookup, folder);
    if (!config) {
        reportError("Error: Unsupported file type '." + extension + "'", true);
        if (completion)
            completion(false);
        return;
    }

    // Code that names another source encoding than UTF-8 would run as other text than the
    // editor shows (and than a run question showed): it is not run.
    if (const std::optional<QString> refusal = encodingRefusal(path, extension)) {
        reportError("Error: " + *refusal, true);
        if (completion)
            completion(false);
        return;
    }

    // What starts comes only from the system or the user, wherever it was found, and no file of
    // the project makes a version manager start another program instead.
    if (const std::optional<QString> refusal = programRefusal(*config, folder)) {
        reportError("Error: " + *refusal + u'\n', true);
        if (completion)
            completion(false);
        return;
    }

    ++m_runNumber;
    m_completion = std::move(completion);
    m_sourceFolder = std::move(sourceFolder);
    // The header first: whoever learns that a run started finds it in the output.
    const QString header = "Running " + PathUtilities::lastPathComponent(path) + "...\n";
    setOutput(header);
    m_headerLength = header.size();
    setIsRunning(true);
    setStderrBuffer(QString());
    setLastExitCode(std::nullopt);

    QString buildOutput;
    if (config->needsBuildOutput) {
        QString folderError;
        m_buildFolder = AppPaths::makePrivateTemporaryDirectory("build", &folderError);
        if (!m_buildFolder) {
            launchFailed("could not create a private folder for the compiled program: " + folderError);
            return;
        }
        buildOutput = m_buildFolder->filePath("program");
    }
    launch(*config, path, buildOutput);
}

std::optional<QString> CodeRunner::programRefusal(const RunnerConfig& config, const QString& folder) {
    QStringList programs{config.executable};
    if (!config.compiler.isEmpty())
        programs << config.compiler;
    for (const QString& program : programs)
        if (const std::optional<QString> why = ProgramTrust::refusal(program))
            return PlainLine::from(program) + QStringLiteral(" is not run: ") + PlainLine::from(*why) + u'.';
    return VersionFiles::refusal(folder);
}

std::optional<QString> CodeRunner::encodingRefusal(const QString& path, const QString& extension) {
    QFile file(path);
    // A file that cannot be read fails where the interpreter reads it, with its own message.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString code = QString::fromUtf8(file.readAll());
    const std::optional<SourceEncoding::Declaration> declared =
        SourceEncoding::foreignDeclaration(code, extension);
    if (!declared)
        return std::nullopt;
    return SourceEncoding::refusalText(*declared,
                                       Languages::displayName(Languages::fromExtension(extension)));
}

void CodeRunner::launch(const RunnerConfig& config, const QString& path, const QString& buildOutput) {
    if (m_process) {
        // Possibly called from within the old process's own signal (a completion that runs again).
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    closeStreams();
    m_process = new QProcess(this);
    m_stopRequested = false;
    int outputWriteEnd = -1;
    int errorWriteEnd = -1;
    if (!openStreams(outputWriteEnd, errorWriteEnd)) {
        launchFailed(QStringLiteral("could not make the pipes for the program's output: ") +
                     QString::fromLocal8Bit(::strerror(errno)));
        return;
    }

    QStringList arguments = config.arguments;
    arguments << path;
    if (config.needsBuildOutput)
        arguments << buildOutput;
    m_process->setProgram(config.executable);
    m_process->setArguments(arguments);
    m_process->setWorkingDirectory(QFileInfo(path).absolutePath());
    // What the interpreter starts in turn through PATH comes only from safe folders.
    m_process->setProcessEnvironment(RunEnvironment::environment());
    ProcessSupport::prepareWithOutputPipes(*m_process, outputWriteEnd, errorWriteEnd);

    connect(m_process, &QProcess::finished, this,
            [this](int status, QProcess::ExitStatus how) { processFinished(status, how); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            launchFailed(m_process->errorString());
    });
    m_process->start();
    // The program has its own copies of the write ends: the pipes end when it (and whatever
    // it started) has closed them.
    ::close(outputWriteEnd);
    ::close(errorWriteEnd);
}

bool CodeRunner::openStreams(int& outputWriteEnd, int& errorWriteEnd) {
    int output[2] = {-1, -1};
    int error[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0) {
        const int failure = errno;
        for (int fd : {output[0], output[1], error[0], error[1]})
            if (fd >= 0)
                ::close(fd);
        errno = failure;
        return false;
    }
    for (int fd : {output[1], error[1]})
        ::fcntl(fd, F_SETPIPE_SZ, int(readSize)); // best effort: a smaller system maximum keeps the default
    outputWriteEnd = output[1];
    errorWriteEnd = error[1];
    const auto open = [this](Stream& stream, int fd) {
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        stream.fd = fd;
        stream.decoder = Utf8StreamDecoder();
        stream.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(stream.notifier, &QSocketNotifier::activated, this,
                [this, &stream] { readStream(stream, ReadMode::running); });
    };
    open(m_stdout, output[0]);
    open(m_stderr, error[0]);
    if (!m_readBuffer)
        m_readBuffer = std::make_unique<MemoryPolicy::LargeBlock>(MemoryPolicy::hugePageSize);
    return true;
}

void CodeRunner::closeStream(Stream& stream) {
    if (stream.fd < 0)
        return;
    delete stream.notifier;
    stream.notifier = nullptr;
    ::close(stream.fd);
    stream.fd = -1;
}

void CodeRunner::closeStreams() {
    closeStream(m_stdout);
    closeStream(m_stderr);
}

void CodeRunner::startPiece(QStringView prefix) {
    if (m_piece.capacity() < pieceCapacity || !m_piece.isDetached()) {
        m_piece = QString();
        // A huge page more than needed, so the huge pages inside it cover all the text can
        // reach (only the start, before the first huge page boundary, faults in page by page).
        m_piece.reserve(pieceCapacity + qsizetype(MemoryPolicy::hugePageSize / sizeof(QChar)));
        MemoryPolicy::adviseHugePages(m_piece.constData(), std::size_t(m_piece.capacity()) * sizeof(QChar));
        ++m_readWork.pieceBuffers;
    }
    m_piece.resize(0);
    m_piece.append(prefix);
    m_pieceTranscribed = false;
}

void CodeRunner::transcribe(QByteArrayView bytes, QStringView text, bool clean, bool isError) {
    if (text.isEmpty())
        return;
    if (!m_pieceTranscribed && isError)
        m_output.append(errorPrefix);
    m_pieceTranscribed = true;
    if (clean)
        m_output.appendUtf8(bytes, text.size());
    else
        m_output.append(text);
}

void CodeRunner::readStream(Stream& stream, ReadMode mode) {
    if (stream.fd < 0)
        return;
    startPiece(stream.isError ? QStringView(errorPrefix) : QStringView());
    const QChar* memory = m_piece.constData();
    const bool isError = stream.isError;
    const Utf8StreamDecoder::Source transcribed = [this, isError](QByteArrayView bytes, QStringView text,
                                                                  bool clean) {
        transcribe(bytes, text, clean, isError);
    };
    bool ended = mode == ReadMode::closing;
    for (int reads = 0; !ended && reads < readsPerTurn;) {
        const ssize_t n = ::read(stream.fd, m_readBuffer->data(), std::size_t(readSize));
        if (n > 0) {
            ++reads;
            ++m_readWork.reads;
            stream.decoder.decodeAppend(QByteArrayView(m_readBuffer->data(), n), m_piece, transcribed);
            if (n < readSize && mode == ReadMode::running)
                break; // the pipe is empty for now: hand over what came
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The end of the stream and a read error end it; so does an empty pipe once the
        // program has ended (a job it left behind may hold the pipe open).
        ended = n == 0 || errno != EAGAIN || mode == ReadMode::draining;
        break;
    }
    if (ended) {
        // An incomplete character at the very end of the stream is not dropped.
        stream.decoder.finishAppend(m_piece, transcribed);
        closeStream(stream);
    }
    if (m_piece.constData() != memory)
        ++m_readWork.pieceBuffers; // the text outgrew its memory
    forwardPiece(stream.isError);
}

void CodeRunner::forwardPiece(bool isError) {
    const qsizetype prefix = isError ? errorPrefix.size() : 0;
    if (m_piece.size() == prefix)
        return;
    ++m_readWork.pieces;
    // The transcript has the piece already, as it was read.
    emit outputChanged();
    if (isError)
        appendStderr(QStringView(m_piece).sliced(prefix));
    postOutput(m_piece);
}

void CodeRunner::processFinished(int code, QProcess::ExitStatus how) {
    // Whatever is still in the pipes belongs before the exit line, and so does an
    // incomplete character at the very end of a stream.
    for (Stream* stream : {&m_stdout, &m_stderr}) {
        for (int turn = 0; stream->fd >= 0 && turn < drainTurns; ++turn)
            readStream(*stream, ReadMode::draining);
        readStream(*stream, ReadMode::closing);
    }
    m_process->disconnect(this);

    // A program ended by a signal has no exit code of its own: QProcess gives the signal's
    // number, which would read as "exited with code 2". It is kept the way shells put it.
    const bool bySignal = how == QProcess::CrashExit;
    const int status = bySignal ? 128 + code : code;
    setIsRunning(false);
    setLastExitCode(status);
    const QString exitLine = exitLineFor(code, bySignal, m_stopRequested);
    appendOutput(exitLine);
    postOutput(exitLine);
    endRun(status == 0 && !bySignal);
}

QString CodeRunner::exitLineFor(int code, bool bySignal, bool stopped) {
    if (stopped)
        return QStringLiteral("\n\nProcess stopped\n");
    if (bySignal)
        return "\n\nProcess ended by signal " + QString::number(code) + " (" +
               QString::fromLocal8Bit(::strsignal(code)) + ")\n";
    return "\n\nProcess exited with code " + QString::number(code) + "\n";
}

void CodeRunner::launchFailed(const QString& description) {
    closeStreams();
    if (m_process)
        m_process->disconnect(this);
    setIsRunning(false);
    reportError("Error: " + description, false);
    endRun(false);
}

void CodeRunner::endRun(bool success) {
    m_sourceFolder.reset();
    m_buildFolder.reset();
    // The buffers of a run are let go of with it.
    m_readBuffer.reset();
    m_piece = QString();
    // Taken out first: the completion may start the next run.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(success);
}

void CodeRunner::reportError(const QString& text, bool replaceOutput) {
    if (replaceOutput)
        setOutput(text);
    else
        appendOutput(text);
    // Posted as well, so the Output tab says why nothing ran.
    postOutput(text);
}

void CodeRunner::setIsRunning(bool running) {
    if (running == m_isRunning)
        return;
    m_isRunning = running;
    emit isRunningChanged();
}

void CodeRunner::appendOutput(const QString& text) {
    if (text.isEmpty())
        return;
    m_output.append(text);
    emit outputChanged();
}

void CodeRunner::setStderrBuffer(const QString& text) {
    if (text == m_stderrBuffer)
        return;
    m_stderrBuffer = text;
    emit stderrBufferChanged();
}

void CodeRunner::appendStderr(QStringView text) {
    if (text.isEmpty())
        return;
    appendBounded(m_stderrBuffer, text);
    emit stderrBufferChanged();
}

void CodeRunner::setLastExitCode(std::optional<int> status) {
    if (status == m_lastExitCode)
        return;
    m_lastExitCode = status;
    emit lastExitCodeChanged();
}
