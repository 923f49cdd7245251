#pragma once

#include <QWidget>

class AppState;
class QTabBar;

// Stands in for the tab bar until it is built: one closable tab per document, the
// current one selected, and a plus button for a new tab. Closing a modified document
// asks first.
class TabBarPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit TabBarPlaceholder(AppState& state, QWidget* parent = nullptr);

    QTabBar* tabs() const { return m_tabs; }

private:
    void rebuild();

    AppState& m_state;
    QTabBar* m_tabs = nullptr;
    QObject* m_titleWatch = nullptr; // owns this build's title connections
    bool m_rebuilding = false;
};
