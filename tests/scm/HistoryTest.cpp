// The History tab and the commit detail through the real panel and the real git.
#include "ScmFixture.h"
#include "Views/SourceControl/CommitDetailView.h"
#include "Views/SourceControl/CommitRow.h"
#include "Views/SourceControl/DiffViewer.h"
#include "Views/SourceControl/TabStripButton.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace scm;

namespace {

void showHistory(Panel& p) {
    QTest::mouseClick(p.view->tabButton(SourceControlTab::history), Qt::LeftButton);
    ASSERT_NE(p.history(), nullptr);
}

void chooseFromMenu(HistoryTab& tab, const QString& label) {
    for (QAction* action : tab.limitMenuButton()->menu()->actions()) {
        if (action->text() == label) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << label.toStdString();
}

QStringList menuLabels(const HistoryTab& tab) {
    QStringList labels;
    for (QAction* action : tab.limitMenuButton()->menu()->actions())
        labels << action->text();
    return labels;
}

} // namespace

TEST(HistoryTab, limitsReloadAndStartAtFiftyEachTime) {
    Repo repo("history");
    repo.importCommits(260);
    Panel p(repo.path());
    showHistory(p);
    HistoryTab* tab = p.history();
    EXPECT_EQ(menuLabels(*tab), (QStringList{"25", "50", "100", "250"}));
    EXPECT_EQ(tab->limitMenuButton()->text(), "50");
    ASSERT_EQ(tab->model()->rowCount(), 50);
    const GitCommit newest = tab->model()->commits().first();
    EXPECT_EQ(newest.id, repo.text({"rev-parse", "HEAD"}));
    EXPECT_EQ(newest.summary, "commit number 260");
    EXPECT_EQ(CommitRow::shortHash(newest.id), newest.id.left(7));

    chooseFromMenu(*tab, "250");
    EXPECT_EQ(tab->limitMenuButton()->text(), "250");
    EXPECT_EQ(tab->model()->rowCount(), 250);
    chooseFromMenu(*tab, "25");
    EXPECT_EQ(tab->model()->rowCount(), 25);

    // Choosing the limit in force reloads too: a commit made meanwhile shows up.
    repo.write("later.txt", "later\n");
    repo.commitAll("made later");
    EXPECT_EQ(tab->model()->commits().first().summary, "commit number 260");
    chooseFromMenu(*tab, "25");
    EXPECT_EQ(tab->model()->commits().first().summary, "made later");
    repo.write("later.txt", "again\n");
    repo.commitAll("made again");
    QTest::mouseClick(tab->reloadButton(), Qt::LeftButton);
    EXPECT_EQ(tab->model()->commits().first().summary, "made again");
    EXPECT_EQ(tab->model()->rowCount(), 25);

    // Another tab and back: a new list at 50.
    QTest::mouseClick(p.view->tabButton(SourceControlTab::tags), Qt::LeftButton);
    showHistory(p);
    EXPECT_EQ(p.history()->limit(), 50);
    EXPECT_EQ(p.history()->limitMenuButton()->text(), "50");
    EXPECT_EQ(p.history()->model()->rowCount(), 50);
}

TEST(HistoryTab, commitDetailShowsOneCommitAndCopiesItsWholeHash) {
    Repo repo("detail");
    repo.write("a.txt", "first\n");
    repo.commitAll("first");
    repo.write("a.txt", "second line here\n");
    repo.commitAll("second");
    const QString sha = repo.text({"rev-parse", "HEAD"});
    Panel p(repo.path());
    showHistory(p);
    QListView& list = *p.history()->commitList();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(p.history()->model()->index(0)).center());

    EXPECT_EQ(p.view->historySha(), sha);
    CommitDetailView* sheet = p.view->commitSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->titleLabel()->text(), "Commit " + sha.left(10));
    QTRY_VERIFY(sheet->viewer()->diffText().contains("+second line here"));
    EXPECT_TRUE(sheet->viewer()->diffText().contains(sha.toUtf8()));

    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    EXPECT_EQ(p.dialogs.copied, QStringList{sha});

    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    EXPECT_EQ(p.view->historySha(), std::nullopt);
    EXPECT_EQ(p.view->commitSheet(), nullptr);
}

TEST(HistoryTab, unbornBranchShowsNoCommitsYetWithoutAnError) {
    Repo repo("unborn");
    Panel p(repo.path());
    EXPECT_EQ(p.view->branchLabel()->text(), "main");
    showHistory(p);
    processEvents();
    EXPECT_TRUE(p.history()->emptyLabel()->isVisible());
    EXPECT_EQ(p.history()->emptyLabel()->text(), "No commits yet");
    EXPECT_FALSE(p.history()->commitList()->isVisible());
    EXPECT_EQ(p.git().lastError(), std::nullopt);
    EXPECT_FALSE(p.view->errorLine()->isVisible());
}
