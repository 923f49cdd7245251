#pragma once

#include <QWidget>

class ElidedLabel;
class GitService;
class QAbstractButton;

// The git service's last error on one line, in red and cut at the end (the whole message
// is the tooltip), with a button that clears it. Hidden while there is no message.
class ErrorLine : public QWidget {
    Q_OBJECT
public:
    explicit ErrorLine(GitService& git, QWidget* parent = nullptr);

    ElidedLabel* message() const { return m_message; }
    QAbstractButton* dismissButton() const { return m_dismiss; }

private:
    void sync();

    GitService& m_git;
    ElidedLabel* m_message = nullptr;
    QAbstractButton* m_dismiss = nullptr;
};
