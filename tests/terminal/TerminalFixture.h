#pragma once

// A session shown in a real terminal text view, running commands with bash.
#include "Features/Terminal/TerminalColors.h"
#include "Features/Terminal/TerminalSession.h"
#include "TestEnvironment.h"
#include "Views/Terminal/TerminalTextView.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <csignal>

namespace kelvotest {

struct Terminal {
    TerminalSession session;
    TerminalTextView view;

    Terminal() {
        session.setShell(QStringLiteral("/bin/bash"));
        view.setSession(&session);
        session.setDisplay(&view);
        view.resize(800, 400);
    }
    ~Terminal() { session.setDisplay(nullptr); }

    QString text() const { return view.toPlainText(); }

    // Waits for the banner's prompt.
    bool waitForPrompt() {
        return QTest::qWaitFor([this] { return text().endsWith(QLatin1String(" $ ")); }, 5000);
    }

    // Types a command after the prompt and presses Return.
    void type(const QString& command) {
        QTest::keyClicks(&view, command);
        QTest::keyClick(&view, Qt::Key_Return);
    }

    // Types a command and waits until it has ended and its prompt stands; returns what
    // appeared between the command line and that prompt.
    QString run(const QString& command, int timeout = 10000) {
        // On the last character before the command: it follows the text when old lines go.
        QTextCursor marker(view.document());
        marker.setPosition(int(view.commandStart()) - 1);
        type(command);
        if (!QTest::qWaitFor([this] { return !session.isRunning() && text().endsWith(QLatin1String(" $ ")); },
                             timeout))
            return QStringLiteral("<still running>");
        lastOutputStart = marker.position() + 1 + command.size();
        QString added = text().mid(lastOutputStart);
        const QString prompt = QLatin1Char('\n') + session.currentDirectory() + QLatin1String(" $ ");
        if (added.endsWith(prompt))
            added.chop(prompt.size());
        return added;
    }
    qsizetype lastOutputStart = 0;

    // The colour of the character at `position` of the view's text.
    QRgb colorAt(qsizetype position) const { return view.colorAt(position); }
    QRgb colorOf(const QString& needle) const { return colorAt(text().lastIndexOf(needle)); }
};

inline bool groupGone(qint64 group) {
    return group > 0 && ::kill(pid_t(-group), 0) != 0;
}

} // namespace kelvotest
