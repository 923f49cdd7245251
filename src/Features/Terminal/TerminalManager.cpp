/*
 * Keeps the sessions it parents in order, with one of them active. Closing a session removes it by
 * id, passes the active mark to the first one left, and makes a fresh session when none is left.
 */
#include "TerminalManager.h"

#include "Features/Terminal/TerminalSession.h"

TerminalManager::TerminalManager(QObject* parent) : QObject(parent) {}

TerminalSession* TerminalManager::createNewSession() {
    auto* session = new TerminalSession(this);
    // The number is the list size plus one, so after closing Terminal 1 of two sessions, the next
    // one is again Terminal 2.
    session->setTitle(QStringLiteral("Terminal ") + QString::number(m_sessions.size() + 1));
    m_sessions.append(session);
    emit sessionsChanged();
    setActiveSession(session);
    return session;
}

void TerminalManager::closeSession(TerminalSession* session) {
    if (!session)
        return;
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                 [session](TerminalSession* s) { return s->id() == session->id(); });
    if (it == m_sessions.end())
        return;
    TerminalSession* removed = *it;
    m_sessions.erase(it);
    emit sessionsChanged();
    if (m_activeSession && m_activeSession->id() == removed->id())
        setActiveSession(m_sessions.isEmpty() ? nullptr : m_sessions.first());
    // The session is deleted later, after both signals have gone out while it still exists.
    removed->deleteLater();
    if (m_sessions.isEmpty())
        createNewSession();
}

void TerminalManager::setActiveSession(TerminalSession* session) {
    if (session == m_activeSession)
        return;
    m_activeSession = session;
    emit activeSessionChanged();
}
