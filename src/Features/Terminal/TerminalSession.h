#pragma once

#include "Features/Terminal/TerminalOutputBuffer.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>

class QTemporaryDir;
class QTimer;
class ShellCommand;
class TerminalDisplay;

// The model and command interpreter behind one terminal: its folder, its own copy of the
// environment and its history. Built-in commands run at once; anything else goes to the
// shell and runs asynchronously, its output streaming into the display, and the prompt
// follows once it has ended.
class TerminalSession : public QObject {
    Q_OBJECT
public:
    explicit TerminalSession(QObject* parent = nullptr);
    // Kills whatever the running command started.
    ~TerminalSession() override;

    QUuid id() const { return m_id; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString currentDirectory() const { return m_currentDirectory; }
    const QMap<QString, QString>& environment() const { return m_environment; }
    QStringList history() const { return m_history; }

    // The view that shows this session; the view clears it when it goes. The banner and the
    // first prompt arrive 0.1 s after the session was made, when a display is set by then.
    void setDisplay(TerminalDisplay* display) { m_display = display; }
    TerminalDisplay* display() const { return m_display; }

    // Runs a command line as typed (trimmed by the caller). A built-in is done on return;
    // a shell command runs on while isRunning() and brings its own prompt when it ends.
    // The caller appends the prompt only when nothing runs on.
    void executeCommand(const QString& command);
    bool isRunning() const;
    // Escape: interrupts the running command's process group (whatever is left 3 s later is
    // killed) and shows "^C"; with nothing running, "^C" and a new prompt.
    void sendInterrupt();
    // Ends the running command's group at once.
    void terminate();
    // The process group of the last shell command (0 before the first).
    qint64 processGroup() const;

    std::optional<QString> getPreviousCommand();
    std::optional<QString> getNextCommand();
    // The command line with its last word completed; none when there is nothing to put in
    // its place (no match, or several, which are listed instead).
    std::optional<QString> getTabCompletion(const QString& command);

    // Runs a file with the program its extension calls for, then shows the prompt.
    void runFile(const QString& path);

    // For tests: the shell to use, the interrupt's grace period and the output limits.
    void setShell(const QString& shell) { m_shell = shell; }
    void setInterruptGracePeriod(int milliseconds) { m_gracePeriod = milliseconds; }
    void setOutputLimits(qsizetype maxLines, qsizetype maxLineLength);

    static QString helpText();

signals:
    void titleChanged();
    void currentDirectoryChanged();
    void runningChanged();
    // The user typed `exit`: whoever shows the terminal hides it.
    void exitRequested();

private:
    bool handleBuiltinCommand(const QString& command);
    // `plainTilde`: the argument began with an unquoted "~", which names the home folder.
    void changeDirectory(const QString& argument, bool plainTilde);
    void executeExternalCommand(const QString& command);
    void scheduleOutput();
    void showOutput();
    void commandEnded(const QString& failure);
    void appendText(const QString& text, QRgb color);
    void appendPrompt();

    QUuid m_id = QUuid::createUuid();
    QString m_title = QStringLiteral("Terminal");
    TerminalDisplay* m_display = nullptr;
    QStringList m_history;
    qsizetype m_historyIndex = 0;
    QMap<QString, QString> m_environment;
    QString m_currentDirectory;

    QString m_shell;
    int m_gracePeriod = 3000;
    qsizetype m_maxLines = TerminalOutputBuffer::defaultMaxLines;
    qsizetype m_maxLineLength = TerminalOutputBuffer::defaultMaxLineLength;
    // The last shell command: replaced by the next one.
    std::unique_ptr<ShellCommand> m_command;
    bool m_outputShown = false; // the running command has shown output
    // Output goes on screen at most this often, so a fast program's lines reach the view in
    // batches and the lines that would scroll away at once never do.
    QTimer* m_outputTimer = nullptr;
    QElapsedTimer m_sinceOutput;
    std::unique_ptr<QTemporaryDir> m_buildFolder; // the compiled program of a Rust file
};
