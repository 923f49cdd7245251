#pragma once

#include "HoverRowList.h"

#include <QMap>
#include <QWidget>
#include <optional>

class GitService;
class SourceControlDialogs;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ScmTabParts {
class FormAction;
}

// The Remotes tab: a form that adds a remote, then the remotes, each of which can
// change its URL in place or be removed.
class RemotesTab : public QWidget {
    Q_OBJECT
public:
    // Nothing here asks a question: `dialogs` is taken as every tab takes it.
    RemotesTab(GitService& git, QWidget* parent = nullptr, SourceControlDialogs* dialogs = nullptr);

    HoverRowList* list() const { return m_list; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* urlField() const { return m_url; }
    QPushButton* addButton() const { return m_add; }
    QLabel* emptyLabel() const { return m_empty; }
    // Each row edits its own URL: several rows may be open at once, each keeping its text.
    bool isEditing(const QString& remoteName) const { return m_editors.contains(remoteName); }
    QLineEdit* urlEditor(const QString& remoteName) const { return m_editors.value(remoteName).field; }
    QAbstractButton* saveButton(const QString& remoteName) const { return m_editors.value(remoteName).save; }
    QAbstractButton* cancelButton(const QString& remoteName) const {
        return m_editors.value(remoteName).cancel;
    }

    void startEditing(const QString& remoteName);

private:
    // One row's editor: the text survives the list's rebuilds, the widgets do not.
    struct RowEditor {
        QString text;
        QLineEdit* field = nullptr;
        QAbstractButton* save = nullptr;
        QAbstractButton* cancel = nullptr;
    };

    void rebuild();
    void add();
    void save(const QString& remoteName);
    void stopEditing(const QString& remoteName);
    void placeEditor(const QString& remoteName);
    int rowOf(const QString& remoteName) const;
    QList<RowButton> buttonsFor(int row);
    int rowHeight(int row) const;
    void paintRow(QPainter& painter, const QRect& rect, int row);

    GitService& m_git;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_url = nullptr;
    QPushButton* m_add = nullptr;
    ScmTabParts::FormAction* m_addAction = nullptr;
    HoverRowList* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QMap<QString, RowEditor> m_editors;
};
