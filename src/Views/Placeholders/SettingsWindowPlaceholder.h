#pragma once

#include <QWidget>

class AppState;

// Stands in for the settings window until it is built: a top-level window titled
// "Settings" that gets the same application state as the main window.
class SettingsWindowPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindowPlaceholder(AppState& state, QWidget* parent = nullptr);

    // Shows the window, or brings it to the front when it is already shown.
    void present();
};
