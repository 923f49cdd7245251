#pragma once

#include "HoverRowList.h"

#include <QWidget>

class GitService;
class SourceControlDialogs;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ScmTabParts {
class FormAction;
}

// The Tags tab: a form that tags the current commit, lightweight or annotated, then the
// tags with push and delete.
class TagsTab : public QWidget {
    Q_OBJECT
public:
    // Nothing here asks a question: `dialogs` is taken as every tab takes it.
    TagsTab(GitService& git, QWidget* parent = nullptr, SourceControlDialogs* dialogs = nullptr);

    HoverRowList* list() const { return m_list; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* annotationField() const { return m_annotation; }
    QPushButton* createButton() const { return m_create; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    void rebuild();
    void create();
    QList<RowButton> buttonsFor(int row);
    int rowHeight(int row) const;
    void paintRow(QPainter& painter, const QRect& rect, int row);

    GitService& m_git;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_annotation = nullptr;
    QPushButton* m_create = nullptr;
    ScmTabParts::FormAction* m_createAction = nullptr;
    HoverRowList* m_list = nullptr;
    QLabel* m_empty = nullptr;
    int m_nameHeight = 0;
    int m_annotationHeight = 0;
    int m_shaHeight = 0;
};
