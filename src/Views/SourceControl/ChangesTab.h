#pragma once

#include "RepositoryQuestions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class CommitMessageEdit;
class FileStatusListModel;
class FileStatusRow;
class GitService;
class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class SourceControlDialogs;

// A text held by someone else (the panel keeps the commit message across its tabs).
struct TextBinding {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
    // Who holds the text: get and set work while it exists.
    QPointer<QObject> owner;
};

// The Changes tab: the commit composer, the staged and unstaged files, and, while files
// are conflicted or a merge or rebase waits, a bar that aborts it (and continues a rebase). Every change goes
// through the git service, which refreshes its status; the lists follow `statusChanged`.
class ChangesTab : public QWidget {
    Q_OBJECT
public:
    ChangesTab(GitService& git, TextBinding commitMessage,
               std::function<void(const QString& path, bool staged)> onClickDiff,
               SourceControlDialogs& dialogs, QWidget* parent = nullptr);

    CommitMessageEdit* messageField() const { return m_message; }
    QPushButton* commitButton() const { return m_commit; }
    QCheckBox* amendBox() const { return m_amend; }
    QPushButton* stageAllButton() const { return m_stageAll; }
    QListView* fileList() const { return m_list; }
    FileStatusListModel* model() const { return m_model; }
    FileStatusRow* rowDelegate() const { return m_rows; }
    QLabel* cleanLabel() const { return m_clean; }
    QWidget* conflictBar() const { return m_conflictBar; }
    QLabel* conflictLabel() const { return m_conflictCount; }
    QPushButton* abortButton() const { return m_abort; }
    QPushButton* continueRebaseButton() const { return m_continueRebase; }

    // What the buttons do.
    void commit();
    void stageAll();
    // Throws away a file's changes; an untracked file goes to the trash.
    void discard(const QString& path);
    // Aborts the merge or the rebase in progress.
    void abortInProgress();
    void continueRebase();

private:
    QWidget* makeComposer();
    QWidget* makeConflictBar();
    void syncStatus();
    void syncCommitButton();
    void moveUntrackedToTrash(const QString& path);

    GitService& m_git;
    TextBinding m_commitMessage;
    std::function<void(const QString&, bool)> m_onClickDiff;
    SourceControlDialogs& m_dialogs;
    // The repository whose status the file list shows.
    RepositoryStamp m_shown{m_git};
    // A commit (or amend), or Stage All, runs: it is not started again until it ends.
    bool m_committing = false;
    bool m_stagingAll = false;

    CommitMessageEdit* m_message = nullptr;
    QPushButton* m_commit = nullptr;
    QCheckBox* m_amend = nullptr;
    QPushButton* m_stageAll = nullptr;
    QListView* m_list = nullptr;
    FileStatusListModel* m_model = nullptr;
    FileStatusRow* m_rows = nullptr;
    QLabel* m_clean = nullptr;
    QWidget* m_conflictDivider = nullptr;
    QWidget* m_conflictBar = nullptr;
    QLabel* m_conflictCount = nullptr;
    QWidget* m_conflictButtons = nullptr;
    QPushButton* m_abort = nullptr;
    QPushButton* m_continueRebase = nullptr;
};
