/*
 * Declares the General page, which holds UserDefaults by reference (so it must outlive the page)
 * and exposes the auto-save delay label and stepper.
 */
#pragma once

#include <QWidget>

class QLabel;
class QSpinBox;
class UserDefaults;

// Startup, saving and closing settings. They are stored, not applied.
class GeneralSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);

    QLabel* delayLabel() const { return m_delayLabel; }
    QSpinBox* delayStepper() const { return m_delay; }

private:
    void showDelay();

    UserDefaults& m_defaults;
    QWidget* m_delayRow = nullptr;
    QLabel* m_delayLabel = nullptr;
    QSpinBox* m_delay = nullptr;
};
