#pragma once

#include <QWidget>

class TerminalSession;
class TerminalTextView;

// The bottom panel's Terminal tab: a new session each time it is made, shown in a
// terminal text view on black. Going away ends whatever the session still runs.
class TerminalView : public QWidget {
    Q_OBJECT
public:
    explicit TerminalView(QWidget* parent = nullptr);
    ~TerminalView() override;

    TerminalSession* session() const { return m_session; }
    TerminalTextView* textView() const { return m_text; }

private:
    TerminalSession* m_session = nullptr;
    TerminalTextView* m_text = nullptr;
};
