#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class GitService;

// The changes of one file of the open repository, "Working" or "Staged", with a button
// on every hunk that stages or unstages just that hunk. Window-modal over its parent;
// "Close", Escape and closing the window run `onClose`.
class DiffSheetView : public QDialog {
    Q_OBJECT
public:
    DiffSheetView(const QString& path, GitService& git, std::function<void()> onClose,
                  QWidget* parent = nullptr);

    QString path() const { return m_path; }

private:
    QString m_path;
    GitService& m_git;
    std::function<void()> m_onClose;
};
