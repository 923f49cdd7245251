#include "TerminalView.h"

#include "App/AppState.h"
#include "Features/Terminal/TerminalColors.h"
#include "Features/Terminal/TerminalSession.h"
#include "Views/Terminal/TerminalTextView.h"

#include <QTimer>
#include <QVBoxLayout>

TerminalView::TerminalView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("terminalView"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(TerminalColors::background()));
    setPalette(p);

    m_session = new TerminalSession(this);
    m_text = new TerminalTextView(this);
    m_text->setSession(m_session);
    m_session->setDisplay(m_text);
    connect(m_session, &TerminalSession::exitRequested, this,
            [] { AppState::shared().setShowBottomPanel(false); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    setFocusProxy(m_text);
    // Showing the terminal is asking to type into it.
    QTimer::singleShot(0, m_text, [text = m_text] { text->setFocus(Qt::OtherFocusReason); });
}

TerminalView::~TerminalView() {
    // The session goes first: it ends what it runs, and never writes to a view that is going.
    m_session->setDisplay(nullptr);
    delete m_session;
}
