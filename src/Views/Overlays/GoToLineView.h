#pragma once

#include "OverlayPanel.h"

class AppState;
class OverlayEditor;
class QLabel;
class QLineEdit;

// "Go to Line": Return moves the caret to the start of the typed line (clamped to the
// text), centres it and gives the editor the focus.
class GoToLineView : public OverlayPanel {
    Q_OBJECT
public:
    GoToLineView(AppState& state, OverlayEditor& editor, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // "Enter a line number from 1 to N" after a text that is no number; hidden before.
    QLabel* message() const { return m_message; }

    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OverlayEditor& m_editor;
    QLineEdit* m_field;
    QLabel* m_message;
};
