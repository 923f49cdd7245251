#pragma once

#include "SourceControlTab.h"

#include <QMap>
#include <QString>
#include <QWidget>
#include <optional>

class AppState;
class CommitDetailView;
class DiffSheetView;
class ElidedLabel;
class ErrorLine;
class GitService;
class QAbstractButton;
class QDialog;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SourceControlDialogs;
class TabStripButton;
class UnusualList;

// The sidebar's source-control page. It opens the repository of the project folder (else
// of the current document's folder) whenever it comes on screen and whenever the project
// changes while it is shown, and shows a header with the branch, then either the empty
// state or the tab strip, the selected tab and the bar with Fetch, Pull, Push and the
// last error. It holds what its tabs share: the selected tab, the commit message, and
// which file's diff or which commit's detail is shown.
class SourceControlView : public QWidget {
    Q_OBJECT
public:
    // `dialogs` replaces the message boxes and the clipboard (tests); none means the real ones.
    explicit SourceControlView(AppState& state, QWidget* parent = nullptr,
                               SourceControlDialogs* dialogs = nullptr);
    ~SourceControlView() override;

    // View state.
    SourceControlTab tab() const { return m_tab; }
    void selectTab(SourceControlTab tab);
    const QString& commitMessage() const { return m_commitMessage; }
    const std::optional<QString>& diffPath() const { return m_diffPath; }
    const std::optional<QString>& historySha() const { return m_historySha; }
    bool showCloneDialog() const { return m_showCloneDialog; }
    void setShowCloneDialog(bool show);

    // Opens the repository of the project folder, else of the current document's folder;
    // with neither, the open repository stays.
    void syncRepo();
    // What the controls do.
    void refresh();
    void initializeRepository();
    void fetch();
    void pull();
    void push();
    // `staged`: open on the Staged view (the file was chosen in the STAGED list).
    void openDiff(const QString& path, bool staged = false);
    void openCommit(const QString& sha);

    // The pieces, for tests.
    ElidedLabel* branchLabel() const { return m_branch; }
    QLabel* aheadBehindLabel() const { return m_aheadBehind; }
    QLabel* conflictMark() const { return m_conflictMark; }
    QWidget* busyIndicator() const { return m_busy; }
    QAbstractButton* refreshButton() const { return m_refresh; }
    // Beside the busy indicator: stops a fetch, pull or push that does not come back.
    QAbstractButton* stopButton() const { return m_stop; }
    QWidget* emptyState() const { return m_emptyState; }
    QLabel* emptyHint() const { return m_emptyHint; }
    QPushButton* initializeButton() const { return m_initialize; }
    QPushButton* cloneButton() const { return m_clone; }
    QLabel* cloneHint() const { return m_cloneHint; }
    QWidget* repositoryView() const { return m_repositoryView; }
    TabStripButton* tabButton(SourceControlTab tab) const { return m_tabButtons.value(tab); }
    QWidget* tabContent() const { return m_content; }
    QPushButton* fetchButton() const { return m_fetch; }
    QPushButton* pullButton() const { return m_pull; }
    QPushButton* pushButton() const { return m_push; }
    ErrorLine* errorLine() const { return m_errorLine; }
    ErrorLine* emptyStateErrorLine() const { return m_emptyErrorLine; }
    DiffSheetView* diffSheet() const { return m_diffSheet; }
    CommitDetailView* commitSheet() const { return m_commitSheet; }
    QDialog* cloneSheet() const { return m_cloneSheet; }
    // The question whether to trust an unusual repository, with everything unusual about it,
    // and the line that says it is not trusted (read-only) with a way to trust it later.
    QWidget* trustQuestion() const { return m_trustQuestion; }
    UnusualList* unusualList() const { return m_unusualList; }
    QPushButton* trustButton() const { return m_trust; }
    QPushButton* distrustButton() const { return m_distrust; }
    QWidget* untrustedLine() const { return m_untrustedLine; }
    QPushButton* trustLaterButton() const { return m_trustLater; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState();
    QWidget* makeRepositoryView();
    QWidget* makeTabStrip();
    QWidget* makeBottomBar();
    QWidget* makeTrustCard();
    void syncTrust();
    void syncHeader();
    void syncBadges();
    void syncBusy();
    void syncEmptyState();
    // Shows the tabs exactly while a repository is open.
    void syncPresence();
    void rebuildTabContent();
    void syncCloneSheet();
    void closeDiffSheet();
    void closeCommitSheet();
    void openFolder(const QString& folder);

    AppState& m_state;
    GitService& m_git;
    SourceControlDialogs* m_dialogs;

    SourceControlTab m_tab = SourceControlTab::changes;
    QString m_commitMessage;
    std::optional<QString> m_diffPath;
    std::optional<QString> m_historySha;
    bool m_showCloneDialog = false;
    std::optional<bool> m_showingRepository;

    ElidedLabel* m_branch = nullptr;
    QLabel* m_aheadBehind = nullptr;
    QLabel* m_conflictMark = nullptr;
    QWidget* m_busy = nullptr;
    QAbstractButton* m_refresh = nullptr;
    QAbstractButton* m_stop = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_emptyState = nullptr;
    QLabel* m_emptyHint = nullptr;
    QPushButton* m_initialize = nullptr;
    QPushButton* m_clone = nullptr;
    QLabel* m_cloneHint = nullptr;
    ErrorLine* m_emptyErrorLine = nullptr;
    QWidget* m_repositoryView = nullptr;
    QMap<SourceControlTab, TabStripButton*> m_tabButtons;
    QVBoxLayout* m_contentHost = nullptr;
    QWidget* m_content = nullptr;
    QPushButton* m_fetch = nullptr;
    QPushButton* m_pull = nullptr;
    QPushButton* m_push = nullptr;
    ErrorLine* m_errorLine = nullptr;
    DiffSheetView* m_diffSheet = nullptr;
    CommitDetailView* m_commitSheet = nullptr;
    QDialog* m_cloneSheet = nullptr;
    QWidget* m_trustCard = nullptr;
    QWidget* m_trustQuestion = nullptr;
    UnusualList* m_unusualList = nullptr;
    QLabel* m_untrustedText = nullptr;
    QLabel* m_trustTitle = nullptr;
    QPushButton* m_trust = nullptr;
    QPushButton* m_distrust = nullptr;
    QWidget* m_untrustedLine = nullptr;
    QPushButton* m_trustLater = nullptr;
    // "Trust…" shows the question again for a repository the user did not trust.
    bool m_reviewingTrust = false;
};
