/*
 * Runs one terminal: each typed line is first read as a built-in command and done at once; any
 * other line is handed to a ShellCommand started in the session's folder with the session's own
 * environment copy. While the command runs, its output is pulled in batches, at most once every
 * outputInterval milliseconds, through a single-shot timer and the time since the last batch, and
 * appended to the display. When the command finishes or fails to start, what is left of its output
 * is shown, then any error, then the prompt. History browsing, tab completion over folder entries
 * and running files announced by notification all work on the same folder, history and display.
 */
#include "TerminalSession.h"

#include "Features/Runner/InterpreterTable.h"
#include "Features/Terminal/ShellCommand.h"
#include "Features/Terminal/ShellQuoting.h"
#include "Features/Terminal/TerminalColors.h"
#include "Features/Terminal/TerminalDisplay.h"
#include "Services/AppPaths.h"
#include "Services/NotificationHub.h"
#include "Services/PathUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

// The shortest gap between two batches of output put on screen; scheduleOutput waits out the rest
// of it.
constexpr int outputInterval = 25; // milliseconds

QString homeFolder() {
    return AppPaths::homeDirectory();
}

// "~" and "~/x" name the home folder and what is in it.
QString expandTilde(const QString& path) {
    // Only a bare "~" or a leading "~/" is expanded, so "~user" stays as written. For example,
    // "~/src" becomes the home folder followed by "/src", because mid(1) keeps the slash.
    if (path == QLatin1String("~"))
        return homeFolder();
    if (path.startsWith(QLatin1String("~/")))
        return homeFolder() + path.mid(1);
    return path;
}

QString joinPath(const QString& folder, const QString& component) {
    // Avoids a doubled slash: "/" and "tmp" give "/tmp", not "//tmp".
    if (folder.endsWith(QLatin1Char('/')))
        return folder + component;
    return folder + QLatin1Char('/') + component;
}

} // namespace

TerminalSession::TerminalSession(QObject* parent) : QObject(parent) {
    m_currentDirectory = homeFolder();
    // The environment is copied once. `export` edits only this copy, and every shell command
    // started later gets the copy.
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        m_environment.insert(name, system.value(name));
    // The shell is chosen once here; setShell can replace it afterwards.
    m_shell = InterpreterTable::commandShell(ProgramLookup::system());
    m_outputTimer = new QTimer(this);
    // Single-shot, so each wait is started anew by scheduleOutput and cut short by showOutput.
    m_outputTimer->setSingleShot(true);
    connect(m_outputTimer, &QTimer::timeout, this, &TerminalSession::showOutput);

    // The banner is delayed so that a display set right after construction still receives it. If
    // no display has been set by then, neither the banner nor the first prompt is ever shown.
    QTimer::singleShot(100, this, [this] {
        if (!m_display)
            return;
        appendText(QStringLiteral("KelvoStudio Terminal v2.0\n"), TerminalColors::cyan());
        appendText(QStringLiteral("Type 'help' for available commands\n"), TerminalColors::gray());
        appendPrompt();
    });
    NotificationHub::shared().observe(NotificationName::runFile, this, [this](const Notification& n) {
        // A local path, as text or as a file URL; anything else is not a file to run.
        QString path;
        // A notification object of any other type, or a URL that is not a local file, leaves the
        // path empty and runs nothing.
        if (n.object.typeId() == QMetaType::QString)
            path = n.object.toString();
        else if (n.object.typeId() == QMetaType::QUrl && n.object.toUrl().isLocalFile())
            path = n.object.toUrl().toLocalFile();
        if (!path.isEmpty())
            runFile(path);
    });
    // Quitting ends what the terminal started, like closing the panel does.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &TerminalSession::terminate);
}

TerminalSession::~TerminalSession() {
    // Kills what the last command started while m_command still exists.
    terminate();
}

void TerminalSession::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void TerminalSession::setOutputLimits(qsizetype maxLines, qsizetype maxLineLength) {
    m_maxLines = maxLines;
    m_maxLineLength = maxLineLength;
}

QString TerminalSession::helpText() {
    return QStringLiteral("\nAvailable commands:\n"
                          "  cd [path]     - Change directory\n"
                          "  pwd           - Print working directory\n"
                          "  clear         - Clear terminal\n"
                          "  history       - Show command history\n"
                          "  export [VAR]  - Set/show environment variables\n"
                          "  exit          - Close terminal\n"
                          "  help          - Show this help\n"
                          "\n"
                          "Tab completion is available for file paths.\n"
                          "Any other command will be executed in the shell.\n");
}

bool TerminalSession::isRunning() const {
    return m_command && m_command->isRunning();
}

void TerminalSession::appendText(const QString& text, QRgb color) {
    if (m_display)
        m_display->appendText(text, color);
}

void TerminalSession::appendPrompt() {
    if (m_display)
        m_display->appendPrompt();
}

void TerminalSession::executeCommand(const QString& command) {
    // Empty lines, and lines entered while a command runs, are dropped without going into the
    // history.
    if (command.isEmpty() || isRunning())
        return;
    m_history.append(command);
    // The index is placed one past the newest entry, so the first getPreviousCommand returns the
    // newest line.
    m_historyIndex = m_history.size();
    if (!handleBuiltinCommand(command))
        executeExternalCommand(command);
}

bool TerminalSession::handleBuiltinCommand(const QString& command) {
    // The words as completion writes them ('my folder'); a line with an open quote is the
    // shell's to read (and to complain about).
    const ShellQuoting::Words read = ShellQuoting::words(command);
    // Returning false hands the whole line to the shell, which reports any quoting error itself.
    if (read.open || read.words.isEmpty())
        return false;
    const QString name = read.words.first().text;
    QStringList rest;
    for (qsizetype i = 1; i < read.words.size(); ++i)
        rest.append(read.words[i].text);

    if (name == QLatin1String("cd")) {
        // The arguments are rejoined with single spaces, so an unquoted `cd my   folder` looks for
        // "my folder".
        const QString argument = rest.join(QLatin1Char(' '));
        // Only the first argument's unquoted tilde counts; a quoted '~' is taken as a folder
        // literally named so.
        const bool tilde = read.words.size() > 1 && read.words[1].plainTilde;
        changeDirectory(argument, tilde);
    } else if (name == QLatin1String("pwd")) {
        appendText(QLatin1Char('\n') + m_currentDirectory, TerminalColors::white());
    } else if (name == QLatin1String("clear")) {
        if (m_display)
            m_display->clearText();
    } else if (name == QLatin1String("export")) {
        if (rest.isEmpty()) {
            QString list = QStringLiteral("\n");
            for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
                list += it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n');
            appendText(list, TerminalColors::white());
        } else {
            const QString assignment = rest.join(QLatin1Char(' '));
            // The name ends at the first '=': `export A=b=c` sets A to "b=c". An argument without
            // '=' sets nothing and shows nothing.
            const qsizetype equals = assignment.indexOf(QLatin1Char('='));
            if (equals >= 0) {
                const QString variable = assignment.left(equals);
                const QString value = assignment.mid(equals + 1);
                m_environment.insert(variable, value);
                appendText(QStringLiteral("\nSet ") + variable + QLatin1Char('=') + value,
                           TerminalColors::gray());
            }
        }
    } else if (name == QLatin1String("history")) {
        QString list = QStringLiteral("\n");
        for (qsizetype i = 0; i < m_history.size(); ++i)
            list += QString::number(i + 1) + QLatin1String("  ") + m_history[i] + QLatin1Char('\n');
        appendText(list, TerminalColors::white());
    } else if (name == QLatin1String("alias")) {
        appendText(QStringLiteral("\nAliases not yet implemented"), TerminalColors::yellow());
    } else if (name == QLatin1String("help")) {
        appendText(helpText(), TerminalColors::cyan());
    } else if (name == QLatin1String("exit")) {
        emit exitRequested();
    } else {
        return false;
    }
    return true;
}

void TerminalSession::changeDirectory(const QString& argument, bool plainTilde) {
    // With no argument the session goes to the home folder; a relative path is taken from the
    // current folder.
    QString path = argument.isEmpty() ? homeFolder() : plainTilde ? expandTilde(argument) : argument;
    if (!path.startsWith(QLatin1Char('/')))
        path = joinPath(m_currentDirectory, path);
    const QFileInfo info(path);
    if (!info.isDir()) {
        appendText(QStringLiteral("\ncd: no such directory: ") + argument, TerminalColors::red());
        return;
    }
    // cleanPath folds "." and "..": "/a/b/.." is stored as "/a". setCurrent then moves the whole
    // process's working directory as well.
    m_currentDirectory = QDir::cleanPath(path);
    QDir::setCurrent(m_currentDirectory);
    emit currentDirectoryChanged();
}

void TerminalSession::executeExternalCommand(const QString& command) {
    // Replaces, and so destroys, the previous command object. Its connections go with it, so its
    // late signals cannot reach this session.
    m_command = std::make_unique<ShellCommand>();
    // Reset so that this command's first output gets the line feed that parts it from the command
    // line.
    m_outputShown = false;
    ShellCommand* running = m_command.get();
    connect(running, &ShellCommand::outputAvailable, this, &TerminalSession::scheduleOutput);
    connect(running, &ShellCommand::finished, this, [this] { commandEnded(QString()); });
    // failedToStart carries the failure text to commandEnded; `finished` passes an empty one, so
    // no error line is shown.
    connect(running, &ShellCommand::failedToStart, this, &TerminalSession::commandEnded);

    ShellCommand::Launch launch;
    launch.shell = m_shell;
    launch.commandLine = command;
    launch.workingDirectory = m_currentDirectory;
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
        launch.environment.insert(it.key(), it.value());
    launch.darkAppearance = TerminalColors::darkAppearance();
    launch.maxLines = m_maxLines;
    launch.maxLineLength = m_maxLineLength;
    running->start(launch);
    emit runningChanged();
}

void TerminalSession::scheduleOutput() {
    // A timer that is already waiting will take everything available when it fires, so further
    // notifications add nothing.
    if (m_outputTimer->isActive())
        return;
    // With no batch shown yet, the output counts as overdue. If the last batch was shown 10 ms
    // ago, the timer waits 15 ms; if it was 30 ms ago, the output is shown at once.
    const qint64 since = m_sinceOutput.isValid() ? m_sinceOutput.elapsed() : outputInterval;
    if (since >= outputInterval)
        showOutput();
    else
        m_outputTimer->start(int(outputInterval - since));
}

void TerminalSession::showOutput() {
    // Stopped so that a direct call from commandEnded or sendInterrupt is not followed by a
    // second, empty batch from the timer.
    m_outputTimer->stop();
    // The clock restarts even when nothing is shown, so the next batch waits a full interval.
    m_sinceOutput.start();
    if (!m_command)
        return;
    const AnsiText output = m_command->takeOutput();
    if (output.isEmpty() || !m_display)
        return;
    // One line feed parts the command line from what the command writes.
    if (!m_outputShown)
        m_display->appendText(QStringLiteral("\n"), TerminalColors::text());
    m_outputShown = true;
    m_display->appendOutput(output);
}

void TerminalSession::commandEnded(const QString& failure) {
    // What the command wrote last is shown before the error and the prompt.
    showOutput();
    if (!failure.isEmpty())
        appendText(QStringLiteral("\nError: ") + failure, TerminalColors::red());
    appendPrompt();
    emit runningChanged();
}

void TerminalSession::sendInterrupt() {
    if (isRunning()) {
        showOutput();
        // Output already written goes on screen before "^C", so the mark follows it in order. The
        // prompt is not appended here; commandEnded appends it when the command ends.
        m_command->interrupt(m_gracePeriod);
        appendText(QStringLiteral("^C"), TerminalColors::red());
        return; // the prompt follows the command's end
    }
    appendText(QStringLiteral("^C"), TerminalColors::red());
    appendPrompt();
}

qint64 TerminalSession::processGroup() const {
    return m_command ? m_command->processGroup() : 0;
}

void TerminalSession::terminate() {
    if (m_command)
        m_command->kill();
}

// At the oldest entry the index stays at 0 and nothing is returned, so the line is left as it is.
std::optional<QString> TerminalSession::getPreviousCommand() {
    if (m_historyIndex <= 0)
        return std::nullopt;
    --m_historyIndex;
    return m_history.value(m_historyIndex);
}

std::optional<QString> TerminalSession::getNextCommand() {
    // Stepping past the newest entry parks the index one past the end and returns an empty line.
    // With history {a, b, c} and index 2, the index becomes 3 and "" is returned; with an empty
    // history, "" is returned at once.
    if (m_historyIndex >= m_history.size() - 1) {
        m_historyIndex = m_history.size();
        return QString();
    }
    ++m_historyIndex;
    return m_history.value(m_historyIndex);
}

std::optional<QString> TerminalSession::getTabCompletion(const QString& command) {
    // The last word read as the built-ins read it, so a completed 'my folder' completes further.
    const ShellQuoting::Words read = ShellQuoting::words(command);
    ShellQuoting::Word word;
    // When the line is empty or ends in a blank, the word to complete is empty and starts at the
    // end of the line, so every entry of the current folder matches.
    word.start = command.size();
    if (!read.words.isEmpty() && !read.endsInBlank)
        word = read.words.last();
    // The word's last part is what is completed.
    const qsizetype slash = word.text.lastIndexOf(QLatin1Char('/'));
    // With no slash, lastIndexOf gives -1: the folder part is empty and the prefix is the whole
    // word. "src/ma" splits into "src/" and "ma".
    const QString folderPart = word.text.left(slash + 1);
    const QString prefix = word.text.mid(slash + 1);
    // Only an unquoted "~/" leads into the home folder; a quoted one is a relative folder named
    // "~".
    const bool home = word.plainTilde && folderPart.startsWith(QLatin1String("~/"));
    QString folder = m_currentDirectory;
    if (folderPart.startsWith(QLatin1Char('/')))
        folder = folderPart;
    else if (home)
        folder = expandTilde(folderPart);
    else if (!folderPart.isEmpty())
        folder = joinPath(m_currentDirectory, folderPart);

    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return std::nullopt;
    QStringList matches;
    // Hidden and system entries are listed too. The prefix must match case-sensitively, and an
    // empty prefix takes every entry.
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (entry.startsWith(prefix, Qt::CaseSensitive))
            matches.append(entry);
    if (matches.isEmpty())
        return std::nullopt;
    if (matches.size() == 1) {
        // Written as one word the built-ins and the shell read back as the same path; "~/"
        // stays outside the quotes, where it still names the home folder.
        const QString written =
            home ? QStringLiteral("~/") + ShellQuoting::quote(folderPart.mid(2) + matches.first())
                 : ShellQuoting::quote(folderPart + matches.first());
        // Everything before the word is kept as typed; the word itself is replaced by its quoted
        // completion.
        return command.left(word.start) + written;
    }
    // With several matches they are listed, a new prompt is shown and the unchanged line is put
    // back into it. Returning none tells the caller to leave the line as it is.
    appendText(QLatin1Char('\n') + matches.join(QLatin1String("  ")), TerminalColors::gray());
    appendPrompt();
    if (m_display)
        m_display->replaceCurrentCommand(command);
    return std::nullopt;
}

void TerminalSession::runFile(const QString& path) {
    if (isRunning()) {
        appendText(QStringLiteral("\nA command is still running: end it (Escape) and run the file again."),
                   TerminalColors::red());
        return;
    }
    // Lower-cased, so "script.PY" is run like "script.py".
    const QString extension = PathUtilities::pathExtension(path).toLower();
    const QString file = ShellQuoting::quote(path);
    QString line;
    if (extension == QLatin1String("py"))
        line = QStringLiteral("python3 ") + file;
    else if (extension == QLatin1String("js"))
        line = QStringLiteral("node ") + file;
    else if (extension == QLatin1String("sh"))
        line = QStringLiteral("bash ") + file;
    else if (extension == QLatin1String("rb"))
        line = QStringLiteral("ruby ") + file;
    else if (extension == QLatin1String("swift"))
        line = QStringLiteral("swift ") + file;
    else if (extension == QLatin1String("go"))
        line = QStringLiteral("go run ") + file;
    else if (extension == QLatin1String("rs")) {
        // The compiled program goes into a folder of its own that only this user can enter.
        m_buildFolder = AppPaths::makePrivateTemporaryDirectory(QStringLiteral("terminal-build"));
        if (!m_buildFolder) {
            appendText(QStringLiteral("\nError: could not create a private folder for the compiled program"),
                       TerminalColors::red());
            appendPrompt();
            return;
        }
        const QString program = ShellQuoting::quote(m_buildFolder->filePath(QStringLiteral("program")));
        // `&&` runs the compiled program only when rustc succeeds.
        line = QStringLiteral("rustc ") + file + QStringLiteral(" -o ") + program + QStringLiteral(" && ") +
               program;
    } else {
        appendText(QStringLiteral("\nUnsupported file type: .") + extension + QLatin1Char('\n'),
                   TerminalColors::red());
        appendPrompt();
        return;
    }
    executeCommand(line);
    // A prompt is appended here only when nothing runs on; a running command brings its own prompt
    // when it ends.
    if (!isRunning())
        appendPrompt();
}
