#pragma once

#include <QList>
#include <QObject>

class TerminalSession;

// A list of terminal sessions with one active. It owns its sessions.
class TerminalManager : public QObject {
    Q_OBJECT
public:
    explicit TerminalManager(QObject* parent = nullptr);

    QList<TerminalSession*> sessions() const { return m_sessions; }
    TerminalSession* activeSession() const { return m_activeSession; }

    // A new session titled "Terminal " and its number, made active.
    TerminalSession* createNewSession();
    // Removes the session (matched by id); the first remaining one becomes active when it
    // was, and a fresh session is made when none remains.
    void closeSession(TerminalSession* session);

signals:
    void sessionsChanged();
    void activeSessionChanged();

private:
    void setActiveSession(TerminalSession* session);

    QList<TerminalSession*> m_sessions;
    TerminalSession* m_activeSession = nullptr;
};
