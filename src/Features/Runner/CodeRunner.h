#pragma once

#include "Models/Language.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The application's one runner of documents' code. (Minimal interface; the full runner replaces it.)
class CodeRunner : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(bool success)>;

    explicit CodeRunner(QObject* parent = nullptr);

    bool isRunning() const { return m_isRunning; }
    QString output() const { return m_output; }
    void setOutput(const QString& output);
    QString stderrBuffer() const { return m_stderrBuffer; }
    std::optional<int> lastExitCode() const { return m_lastExitCode; }

    // Runs a saved file with the program its extension calls for; returns at once.
    void run(const QUrl& file, Completion completion);
    // Runs unsaved text through a temporary file with the language's extension.
    void runCode(const QString& code, Language language, Completion completion);

signals:
    void isRunningChanged();
    void outputChanged();
    void stderrBufferChanged();
    void lastExitCodeChanged();

private:
    bool m_isRunning = false;
    QString m_output;
    QString m_stderrBuffer;
    std::optional<int> m_lastExitCode;
};
