#pragma once

#include "Features/SourceControl/GitRecords.h"
#include "HoverRowList.h"

#include <QList>
#include <QWidget>

class GitService;
class SourceControlDialogs;
class QLineEdit;
class QPushButton;
namespace ScmTabParts {
class FormAction;
}

// The Branches tab: a form that creates a branch and switches to it, then the local
// and the remote-tracking branches with their actions.
class BranchesTab : public QWidget {
    Q_OBJECT
public:
    // Questions go through `dialogs` (the system's when none is given).
    BranchesTab(GitService& git, QWidget* parent = nullptr, SourceControlDialogs* dialogs = nullptr);

    // One row of the list: a section header or a branch.
    struct Entry {
        enum class Kind { header, local, remote };
        Kind kind = Kind::header;
        QString title; // the header's text
        GitBranch branch;
    };
    const QList<Entry>& entries() const { return m_entries; }
    HoverRowList* list() const { return m_list; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* createButton() const { return m_create; }

private:
    void rebuild();
    void create();
    void checkout(const GitBranch& branch);
    void confirmMerge(const GitBranch& branch);
    void confirmDelete(const GitBranch& branch);
    QList<RowButton> buttonsFor(int row);
    void paintRow(QPainter& painter, const QRect& rect, int row);

    GitService& m_git;
    SourceControlDialogs& m_dialogs;
    QLineEdit* m_name = nullptr;
    QPushButton* m_create = nullptr;
    ScmTabParts::FormAction* m_createAction = nullptr;
    HoverRowList* m_list = nullptr;
    QList<Entry> m_entries;
};
