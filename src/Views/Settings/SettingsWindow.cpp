/*
 * A top-level window holding a SettingsView. present() rebuilds the view whenever the window is
 * hidden or the view is gone, so reopening shows the values stored at that moment.
 */
#include "SettingsWindow.h"

#include "SettingsView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(UserDefaults& defaults, ThemeManager& themes, QWidget* parent)
    : QWidget(parent, Qt::Window), m_defaults(defaults), m_themes(themes) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // SetFixedSize fits the window to the view's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SettingsWindow::present() {
    if (!isVisible() || !m_view) {
        // A QPointer that is null makes this delete do nothing.
        delete m_view;
        m_view = new SettingsView(m_defaults, m_themes, this);
        layout()->addWidget(m_view);
    }
    show();
    raise();
    activateWindow();
}
