#pragma once

#include "Views/Sidebar/SidebarTab.h"

#include <QList>
#include <QWidget>

class AppState;
class QToolButton;

// The main window's left column: four tab buttons, a divider and the selected tab's
// panel. Only that panel exists; each selection builds it afresh, and a new sidebar
// starts on Explorer.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(AppState& state, QWidget* parent = nullptr);

    SidebarTab selectedTab() const { return m_selected; }
    void setSelectedTab(SidebarTab tab);
    QToolButton* tabButton(SidebarTab tab) const;
    QWidget* panel() const { return m_panel; }

private:
    QWidget* makePanel(SidebarTab tab);
    void syncButtons();

    AppState& m_state;
    SidebarTab m_selected = SidebarTab::files;
    QList<QToolButton*> m_buttons;
    QWidget* m_panel = nullptr;
};
