#include "TerminalHolder.h"

#include "App/AppState.h"
#include "Features/Terminal/TerminalSession.h"
#include "Views/Terminal/TerminalView.h"
#include "Views/WidgetLifetime.h"
#include "Views/WorkbenchPieces.h"

#include <QLayout>
#include <QTimer>

TerminalHolder::TerminalHolder(AppState& state, QWidget* home)
    : QObject(home), m_state(state), m_home(home) {}

QWidget* TerminalHolder::take(QWidget* panel) {
    if (!m_terminal) {
        m_terminal = WorkbenchPieces::makeTerminal(panel);
        if (auto* view = qobject_cast<TerminalView*>(m_terminal.data())) {
            // `exit` hides the panel and ends this session; the next showing starts anew.
            connect(view->session(), &TerminalSession::exitRequested, this, [this] {
                m_state.setShowBottomPanel(false);
                end();
            });
        }
    } else {
        m_terminal->setParent(panel);
        // Showing the terminal is asking to type into it.
        QTimer::singleShot(0, m_terminal,
                           [terminal = m_terminal] { terminal->setFocus(Qt::OtherFocusReason); });
    }
    return m_terminal;
}

void TerminalHolder::giveBack(QWidget* terminal) {
    if (!terminal || terminal != m_terminal)
        return;
    terminal->hide();
    if (QWidget* parent = terminal->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(terminal);
    terminal->setParent(m_home);
    terminal->hide();
}

void TerminalHolder::end() {
    QWidget* terminal = m_terminal;
    m_terminal = nullptr;
    retireWidget(terminal); // its session ends the commands it still runs
}
