#pragma once

#include <QWidget>

class QPushButton;

// A page announcing that extensions will come.
class ExtensionSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit ExtensionSettingsView(QWidget* parent = nullptr);
    QPushButton* learnMoreButton() const { return m_learnMore; }

private:
    QPushButton* m_learnMore = nullptr;
};
