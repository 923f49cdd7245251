#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class DiffViewer;
class GitService;
class QLabel;
class QPushButton;
class SourceControlDialogs;

// What git shows for one commit, in the diff viewer without hunk buttons, loaded once
// when the sheet opens. Window-modal over its parent; "Close", Escape and closing the
// window run `onClose`.
class CommitDetailView : public QDialog {
    Q_OBJECT
public:
    CommitDetailView(const QString& sha, GitService& git, std::function<void()> onClose,
                     SourceControlDialogs& dialogs, QWidget* parent = nullptr);

    QString sha() const { return m_sha; }
    QLabel* titleLabel() const { return m_title; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* closeButton() const { return m_close; }
    DiffViewer* viewer() const { return m_viewer; }

private:
    QString m_sha;
    std::function<void()> m_onClose;
    QLabel* m_title = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_close = nullptr;
    DiffViewer* m_viewer = nullptr;
};
