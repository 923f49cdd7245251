#pragma once

#include "SourceControlDialogs.h"

#include <QDialog>
#include <QList>

class QPushButton;

// A question whose buttons stand in the order the request gives them, on every desktop
// (a message box sorts them by role, and the sort differs between desktops).
class ConfirmationDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmationDialog(const ConfirmationRequest& request, QWidget* parent = nullptr);

    const QList<QPushButton*>& buttons() const { return m_buttons; }
    // The index of the button pressed; the cancel button (-1 when there is none) when the
    // dialog was closed by Escape or its window.
    int chosen() const { return m_chosen; }

private:
    QList<QPushButton*> m_buttons;
    int m_cancel = -1;
    int m_chosen = -1;
};
