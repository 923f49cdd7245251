#pragma once

#include "App/AppState.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;
class TerminalHolder;

// The strip under the editor row: three tabs (Terminal, Output, Problems), a close
// button, and the selected tab's content. Output and Problems exist only while their tab
// is selected; the terminal is borrowed from a holder that keeps it while it is off screen
// (without one, it too is made afresh each time).
class BottomPanel : public QWidget {
    Q_OBJECT
public:
    explicit BottomPanel(AppState& state, TerminalHolder* terminals = nullptr, QWidget* parent = nullptr);

    // Hands a borrowed terminal back to its holder; called before the panel is retired.
    void releaseTerminal();

    static QList<BottomPanelTab> allTabs();
    static QString title(BottomPanelTab tab);
    static QString symbol(BottomPanelTab tab);

    QToolButton* tabButton(BottomPanelTab tab) const;
    QToolButton* closeButton() const { return m_close; }
    // The content of the selected tab: a terminal, an OutputView or a ProblemsView.
    QWidget* content() const { return m_content; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void syncContent();
    void syncTabButtons();
    void applyTheme();
    QWidget* makeContent(BottomPanelTab tab);
    void retireContent();

    AppState& m_state;
    QList<QToolButton*> m_tabButtons;
    QToolButton* m_close = nullptr;
    QPointer<QWidget> m_content;
    TerminalHolder* m_terminals = nullptr;
    BottomPanelTab m_contentTab = BottomPanelTab::terminal;
};
