#pragma once

#include "HoverRowList.h"

#include <QWidget>

class GitService;
class SourceControlDialogs;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ScmTabParts {
class FormAction;
}

// The Stashes tab: a form that stashes the working tree's changes, then the stash
// entries with apply, pop and drop.
class StashesTab : public QWidget {
    Q_OBJECT
public:
    // Questions go through `dialogs` (the system's when none is given).
    StashesTab(GitService& git, QWidget* parent = nullptr, SourceControlDialogs* dialogs = nullptr);

    HoverRowList* list() const { return m_list; }
    QLineEdit* messageField() const { return m_message; }
    QCheckBox* untrackedBox() const { return m_untracked; }
    QPushButton* stashButton() const { return m_stash; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    void rebuild();
    void stash();
    void drop(const QString& label);
    QList<RowButton> buttonsFor(int row);
    void paintRow(QPainter& painter, const QRect& rect, int row);

    GitService& m_git;
    SourceControlDialogs& m_dialogs;
    QLineEdit* m_message = nullptr;
    QCheckBox* m_untracked = nullptr;
    QPushButton* m_stash = nullptr;
    ScmTabParts::FormAction* m_stashAction = nullptr;
    HoverRowList* m_list = nullptr;
    QLabel* m_empty = nullptr;
};
