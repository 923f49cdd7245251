#pragma once

#include <QPointer>
#include <QWidget>

#include "SettingsView.h"
class ThemeManager;
class UserDefaults;

// The settings window. Its content is built anew each time it opens, from what is
// stored at that moment.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(UserDefaults& defaults, ThemeManager& themes, QWidget* parent = nullptr);

    // Shows the window with fresh content, or brings it to the front when it is shown.
    void present();
    SettingsView* view() const { return m_view; }

private:
    UserDefaults& m_defaults;
    ThemeManager& m_themes;
    QPointer<SettingsView> m_view;
};
