// Through the real panel: stage one hunk of a file from its diff sheet, commit, and read
// the commit back in History and its detail.
#include "Eventually.h"
#include "Features/SourceControl/DiffParser.h"
#include "ScmFixture.h"
#include "Views/SourceControl/CommitDetailView.h"
#include "Views/SourceControl/CommitRow.h"
#include "Views/SourceControl/DiffSheetView.h"
#include "Views/SourceControl/DiffViewer.h"
#include "Views/SourceControl/TabStripButton.h"

#include <QPushButton>

using namespace scm;

TEST(SourceControlEndToEnd, stageOneHunkCommitAndReadItBack) {
    Repo repo("e2e");
    QByteArray lines;
    for (int i = 1; i <= 30; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    repo.write("src/file.txt", lines);
    repo.commitAll("base");
    QByteArray changed = lines;
    changed.replace("line 2\n", "line 2 top change\n");
    changed.replace("line 28\n", "line 28 bottom change\n");
    repo.write("src/file.txt", changed);

    Panel p(repo.path());
    ChangesTab& changes = *p.changes();
    // Clicking the unstaged row opens that file's diff sheet.
    clickRow(changes, "src/file.txt", false);
    ASSERT_NE(p.view->diffSheet(), nullptr);
    DiffSheetView& sheet = *p.view->diffSheet();

    // What the sheet's "Stage hunk" does for the first hunk.
    const QList<DiffFile> files = DiffParser::parse(gitwait::steps(p.git()).diff("src/file.txt", false));
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(files.first().hunks.size(), 2);
    ASSERT_TRUE(gitwait::steps(p.git()).applyPartialPatch(*files.first().patch(0), false).isSuccess());

    QPushButton* close = nullptr;
    for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
        if (button->text() == "Close")
            close = button;
    }
    ASSERT_NE(close, nullptr);
    // Closing the sheet clears both the sheet and the path it showed.
    QTest::mouseClick(close, Qt::LeftButton);
    settlePanelGit();
    EXPECT_EQ(p.view->diffSheet(), nullptr);
    EXPECT_EQ(p.view->diffPath(), std::nullopt);

    // Both lists hold the file now; commit what is staged.
    EXPECT_NE(rowOf(changes, "src/file.txt", true), -1);
    EXPECT_NE(rowOf(changes, "src/file.txt", false), -1);
    QTest::keyClicks(changes.messageField(), "Top change only");
    settlePanelGit();
    // A successful commit empties the message field and leaves no error.
    QTest::mouseClick(changes.commitButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_EQ(changes.messageField()->toPlainText(), "");
    EXPECT_EQ(p.git().lastError(), std::nullopt);

    // History lists the newest commit first, so row 0 is the one just made. Clicking it opens its
    // detail sheet.
    QTest::mouseClick(p.view->tabButton(SourceControlTab::history), Qt::LeftButton);
    settlePanelGit();
    HistoryTab& history = *p.history();
    ASSERT_GE(history.model()->rowCount(), 2);
    EXPECT_EQ(history.model()->commits().first().summary, "Top change only");
    QListView& list = *history.commitList();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(history.model()->index(0)).center());
    ASSERT_NE(p.view->commitSheet(), nullptr);
    DiffViewer& viewer = *p.view->commitSheet()->viewer();
    // The detail's diff loads asynchronously. It must hold the top change and not the bottom one.
    ASSERT_EVENTUALLY(viewer.diffText().contains("+line 2 top change"));
    EXPECT_FALSE(viewer.diffText().contains("bottom change"));

    // After the commit, only the bottom change remains between the working tree and the index.
    const QByteArray rest = repo.git({"diff"});
    EXPECT_TRUE(rest.contains("+line 28 bottom change"));
    EXPECT_FALSE(rest.contains("top change"));
}
