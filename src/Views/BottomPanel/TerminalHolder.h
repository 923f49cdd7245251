#pragma once

#include <QObject>
#include <QPointer>

class AppState;
class QWidget;

// Keeps the terminal (its view and its session) for as long as the main window lives:
// commands run in the background, so hiding the bottom panel or showing another of its
// tabs must not end them or lose the folder, history, variables and text. Only `exit`
// ends a session; the next showing then starts a new one.
class TerminalHolder : public QObject {
    Q_OBJECT
public:
    // `home` owns the terminal while it is off screen (hidden).
    TerminalHolder(AppState& state, QWidget* home);

    // The terminal, moved into `panel` and shown; made on first use and after `exit`.
    QWidget* take(QWidget* panel);
    // Takes the terminal back off screen, keeping everything it holds.
    void giveBack(QWidget* terminal);
    // The kept terminal, if one was made and not ended.
    QWidget* terminal() const { return m_terminal; }

private:
    void end();

    AppState& m_state;
    QWidget* m_home;
    QPointer<QWidget> m_terminal;
};
