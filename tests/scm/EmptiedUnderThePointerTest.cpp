// The Changes list and the diff sheet's hunks losing their last row under the pointer: the
// panel shows that nothing is left, and nothing asks for a row that is gone.
#include "Eventually.h"
#include "ScmFixture.h"
#include "Views/SourceControl/DiffSheetView.h"
#include "Views/SourceControl/DiffViewer.h"

#include <QLabel>
#include <QToolButton>

using namespace scm;

namespace {

// The only changed file is discarded from its own row, so the Changes list loses its last row
// right under the pointer.
TEST(EmptiedUnderThePointer, theLastChangedFileDiscardedFromItsRow) {
    Repo repo("last-file");
    repo.write("c.txt", "committed\n");
    repo.commitAll("first");
    repo.write("c.txt", "changed\n");
    Panel p(repo.path());
    // One yes is queued before the click, for the question the discard puts to the user.
    p.dialogs.answers = {true};
    clickRow(*p.changes(), "c.txt", false, FileStatusRow::Action::discard);
    settlePanelGit();
    EXPECT_EQ(repo.read("c.txt"), "committed\n");
    EXPECT_TRUE(p.changes()->cleanLabel()->isVisible());
    EXPECT_FALSE(p.changes()->fileList()->isVisible());
    // Painting the whole panel once the list is empty makes any drawing of the removed row happen
    // now, while the test runs.
    p.view->grab();
}

TEST(EmptiedUnderThePointer, theLastHunkStagedFromItsButton) {
    Repo repo("last-hunk");
    repo.write("c.txt", "committed\n");
    repo.commitAll("first");
    repo.write("c.txt", "changed\n");
    Panel p(repo.path());
    DiffSheetView sheet("c.txt", false, p.git(), {});
    sheet.resize(900, 600);
    sheet.show();
    ASSERT_EVENTUALLY(sheet.viewer()->isComplete() && !sheet.viewer()->diffText().isEmpty());
    QToolButton* action = nullptr;
    // Only a hunk button the sheet actually shows is taken. With a single hunk that is the button
    // of the last hunk.
    for (QToolButton* button : sheet.findChildren<QToolButton*>("hunkAction")) {
        if (button->isVisibleTo(&sheet))
            action = button;
    }
    ASSERT_NE(action, nullptr);
    // The pointer rests on the button before the click, so the hunk disappears from under it.
    QTest::mouseMove(action);
    QTest::mouseClick(action, Qt::LeftButton);
    // The sheet reloads its diff after staging. An empty unstaged diff means the only hunk went to
    // the index.
    ASSERT_EVENTUALLY(sheet.viewer()->isComplete() && sheet.viewer()->diffText().isEmpty());
    settlePanelGit();
    EXPECT_EQ(repo.text({"diff", "--cached", "--name-only"}), "c.txt");
    // With no hunk left, no hunk button may stay visible.
    for (QToolButton* button : sheet.findChildren<QToolButton*>("hunkAction"))
        EXPECT_FALSE(button->isVisibleTo(&sheet));
    sheet.grab();
}

} // namespace
