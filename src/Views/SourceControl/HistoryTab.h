#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class CommitListModel;
class CommitRow;
class GitService;
class QLabel;
class QListView;
class QToolButton;

// The History tab: the newest commits (as many as the limit menu says, 50 at first), a
// Reload button, and a click on a commit that opens its detail.
class HistoryTab : public QWidget {
    Q_OBJECT
public:
    static QList<int> limits() { return {25, 50, 100, 250}; }

    HistoryTab(GitService& git, std::function<void(const QString& sha)> onSelectCommit,
               QWidget* parent = nullptr);

    int limit() const { return m_limit; }
    // Choosing a limit from the menu, the one in force included, reloads.
    void chooseLimit(int limit);
    void reload();

    QToolButton* limitMenuButton() const { return m_limitButton; }
    QToolButton* reloadButton() const { return m_reload; }
    QListView* commitList() const { return m_list; }
    CommitListModel* model() const { return m_model; }
    CommitRow* rowDelegate() const { return m_rows; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    GitService& m_git;
    std::function<void(const QString&)> m_onSelectCommit;
    int m_limit = 50;
    // Counts the history requests: only the answer to the latest is shown.
    quint64 m_request = 0;
    QToolButton* m_limitButton = nullptr;
    QToolButton* m_reload = nullptr;
    QListView* m_list = nullptr;
    CommitListModel* m_model = nullptr;
    CommitRow* m_rows = nullptr;
    QLabel* m_empty = nullptr;
};
