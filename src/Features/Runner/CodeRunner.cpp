#include "CodeRunner.h"

#include "Services/AppPaths.h"
#include "Services/GrowingText.h"
#include "Services/NotificationHub.h"
#include "Services/PathUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <csignal>
#include <cstring>

namespace {

void postOutput(const QString& text) {
    NotificationHub::shared().post(NotificationName::codeOutput, text);
}

const QString alreadyRunningText =
    QStringLiteral("A program is still running. Wait for it to end or stop it, then run again.\n");

} // namespace

CodeRunner::CodeRunner(QObject* parent) : QObject(parent), m_lookup(ProgramLookup::system()) {}

CodeRunner::~CodeRunner() {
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
    if (output == m_output)
        return;
    m_output = output;
    emit outputChanged();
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
    auto folder = AppPaths::makePrivateTemporaryDirectory("run");
    if (!folder) {
        reportError("Error creating temp file: could not create a private temporary folder", true);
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
    const std::optional<RunnerConfig> config = InterpreterTable::runnerFor(extension, m_lookup);
    if (!config) {
        reportError("Error: Unsupported file type '." + extension + "'", true);
        if (completion)
            completion(false);
        return;
    }

    ++m_runNumber;
    m_completion = std::move(completion);
    m_sourceFolder = std::move(sourceFolder);
    // The header first: whoever learns that a run started finds it in the output.
    setOutput("Running " + PathUtilities::lastPathComponent(path) + "...\n");
    setIsRunning(true);
    setStderrBuffer(QString());
    setLastExitCode(std::nullopt);

    QString buildOutput;
    if (config->needsBuildOutput) {
        m_buildFolder = AppPaths::makePrivateTemporaryDirectory("build");
        if (!m_buildFolder) {
            launchFailed("could not create a private folder for the compiled program");
            return;
        }
        buildOutput = m_buildFolder->filePath("program");
    }
    launch(*config, path, buildOutput);
}

void CodeRunner::launch(const RunnerConfig& config, const QString& path, const QString& buildOutput) {
    if (m_process) {
        // Possibly called from within the old process's own signal (a completion that runs again).
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    m_process = new QProcess(this);
    m_outputDecoder = Utf8StreamDecoder();
    m_errorDecoder = Utf8StreamDecoder();

    QStringList arguments = config.arguments;
    arguments << path;
    if (config.needsBuildOutput)
        arguments << buildOutput;
    m_process->setProgram(config.executable);
    m_process->setArguments(arguments);
    m_process->setWorkingDirectory(QFileInfo(path).absolutePath());
    ProcessSupport::prepareForFastOutput(*m_process);

    connect(m_process, &QProcess::readyReadStandardOutput, this, &CodeRunner::readStandardOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &CodeRunner::readStandardError);
    m_stopRequested = false;
    connect(m_process, &QProcess::finished, this,
            [this](int status, QProcess::ExitStatus how) { processFinished(status, how); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            launchFailed(m_process->errorString());
    });
    m_process->start();
}

void CodeRunner::readStandardOutput() {
    forwardStandardOutput(m_outputDecoder.decode(m_process->readAllStandardOutput()));
}

void CodeRunner::readStandardError() {
    forwardStandardError(m_errorDecoder.decode(m_process->readAllStandardError()));
}

void CodeRunner::forwardStandardOutput(const QString& text) {
    if (text.isEmpty())
        return;
    appendOutput(text);
    postOutput(text);
}

void CodeRunner::forwardStandardError(const QString& text) {
    if (text.isEmpty())
        return;
    const QString marked = "[ERROR] " + text;
    appendOutput(marked);
    appendStderr(text);
    postOutput(marked);
}

void CodeRunner::processFinished(int code, QProcess::ExitStatus how) {
    // Whatever is still buffered belongs before the exit line, and so does an
    // incomplete character at the very end of a stream.
    readStandardOutput();
    readStandardError();
    forwardStandardOutput(m_outputDecoder.finish());
    forwardStandardError(m_errorDecoder.finish());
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
    if (m_process)
        m_process->disconnect(this);
    setIsRunning(false);
    reportError("Error: " + description, false);
    endRun(false);
}

void CodeRunner::endRun(bool success) {
    m_sourceFolder.reset();
    m_buildFolder.reset();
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
    appendBounded(m_output, text);
    emit outputChanged();
}

void CodeRunner::setStderrBuffer(const QString& text) {
    if (text == m_stderrBuffer)
        return;
    m_stderrBuffer = text;
    emit stderrBufferChanged();
}

void CodeRunner::appendStderr(const QString& text) {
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
