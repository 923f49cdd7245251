#pragma once

#include <QTabWidget>

class ThemeManager;
class UserDefaults;

// The settings window's content: General, Editor, Themes, Keybindings and Extensions.
class SettingsView : public QTabWidget {
    Q_OBJECT
public:
    SettingsView(UserDefaults& defaults, ThemeManager& themes, QWidget* parent = nullptr);
};
