#pragma once

#include "App/AppState.h"

#include <QList>
#include <QWidget>

class QToolButton;

// The strip under the editor row: three tabs (Terminal, Output, Problems), a close
// button, and the selected tab's content. The content exists only while its tab is
// selected and starts afresh each time.
class BottomPanel : public QWidget {
    Q_OBJECT
public:
    explicit BottomPanel(AppState& state, QWidget* parent = nullptr);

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

    AppState& m_state;
    QList<QToolButton*> m_tabButtons;
    QToolButton* m_close = nullptr;
    QWidget* m_content = nullptr;
    BottomPanelTab m_contentTab = BottomPanelTab::terminal;
};
