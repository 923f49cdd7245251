#pragma once

#include "HoverRowList.h"

#include <QWidget>
#include <optional>

class GitService;
class SourceControlDialogs;
class QLabel;
class QLineEdit;
class QPushButton;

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
    // The remote whose URL is being edited, and its editor's field.
    std::optional<QString> editingRemote() const { return m_editingRemote; }
    QLineEdit* urlEditor() const { return m_urlEditor; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    void startEditing(const QString& remoteName);

private:
    void rebuild();
    void add();
    void save();
    void stopEditing();
    void placeEditor();
    int rowOf(const QString& remoteName) const;
    QList<RowButton> buttonsFor(int row);
    int rowHeight(int row) const;
    void paintRow(QPainter& painter, const QRect& rect, int row);

    GitService& m_git;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_url = nullptr;
    QPushButton* m_add = nullptr;
    HoverRowList* m_list = nullptr;
    QLabel* m_empty = nullptr;
    std::optional<QString> m_editingRemote;
    QString m_editingText;
    QLineEdit* m_urlEditor = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
