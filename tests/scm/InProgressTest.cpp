// Work that stops half way, through the real panel and the real git: a pull whose rebase
// stops on a conflict, a merge whose conflict is staged, a conflict left by a stash; an
// untracked file discarded to the trash; and which failures the error line shows.
#include "Eventually.h"
#include "ScmFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <fcntl.h>
#include <unistd.h>

using namespace scm;
using Action = FileStatusRow::Action;
using Kind = GitOperationInProgress::Kind;

namespace {

// A clone of a bare origin whose "a.txt" changed on both sides since they parted.
struct Diverged {
    // The bare origin that both clones push to.
    Repo origin{"origin", true};
    Repo work{"work"};
    // The id of work's own commit before the pull, used after an abort to check that the branch is
    // back where it was.
    QString oursSha;
    // Both sides start from "base"; a second clone pushes "theirs" and work then commits "ours"
    // locally, so a rebasing pull stops on a.txt.
    Diverged() {
        work.write("a.txt", "base\n");
        work.commitAll("base");
        work.git({"remote", "add", "origin", origin.path()});
        work.git({"push", "-q", "-u", "origin", "main"});
        // The target path does not exist yet, so the clone runs from its parent folder.
        Repo other = Repo::at(newFolder("other") + "/o");
        Repo::at(QFileInfo(other.path()).path()).git({"clone", "-q", origin.path(), other.path()});
        other.write("a.txt", "theirs\n");
        other.commitAll("theirs");
        other.git({"push", "-q", "origin", "main"});
        work.write("a.txt", "ours\n");
        work.commitAll("ours");
        oursSha = work.text({"rev-parse", "HEAD"});
    }
};

// Allows up to 30 seconds for the pull, then processes events so the view reflects the stopped
// operation.
void pullAndWait(Panel& p) {
    QTest::mouseClick(p.view->pullButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_WITHIN(30000, !p.git().isBusy());
    processEvents();
}

} // namespace

// The pull stops part way through its rebase; the panel then shows the state, lets the user
// resolve and stage the file, and finishes the rebase.
TEST(InProgress, aPullWhoseRebaseStopsIsShownAndContinuedFromThePanel) {
    Diverged d;
    Panel p(d.work.path());
    pullAndWait(p);
    ChangesTab& tab = *p.changes();

    // The header says what is going on, not a bare "HEAD".
    ASSERT_EQ(p.git().inProgress().kind, Kind::rebase);
    EXPECT_EQ(p.view->branchLabel()->text(), "Rebasing main");
    EXPECT_TRUE(p.view->conflictMark()->isVisible());
    EXPECT_EQ(p.view->conflictMark()->toolTip(), "Rebase stopped on conflicts in working tree");
    EXPECT_TRUE(tab.conflictBar()->isVisible());
    EXPECT_EQ(tab.conflictLabel()->text(), "1 conflicted");
    EXPECT_EQ(tab.abortButton()->text(), "Abort Rebase");
    EXPECT_TRUE(tab.continueRebaseButton()->isVisible());
    // Continuing is disabled while a file is still conflicted.
    EXPECT_FALSE(tab.continueRebaseButton()->isEnabled());

    // Resolved and staged (from the panel), the conflict is gone but the rebase is not.
    d.work.write("a.txt", "resolved\n");
    // The file was changed outside the panel, so the panel must read the status again before the
    // row can be staged.
    p.view->refresh();
    settlePanelGit();
    clickRow(tab, "a.txt", false, Action::stage);
    EXPECT_TRUE(tab.conflictBar()->isVisible());
    EXPECT_EQ(tab.conflictLabel()->text(), "Rebase in progress");
    // Once no file is conflicted, the rebase can continue even though it has not ended.
    EXPECT_TRUE(tab.continueRebaseButton()->isEnabled());
    // Commit would land on the detached HEAD and be left behind: it waits.
    tab.messageField()->setPlainText("resolve");
    // A message alone does not enable Commit during a rebase, and the tooltip says why.
    EXPECT_FALSE(tab.commitButton()->isEnabled());
    EXPECT_FALSE(tab.commitButton()->toolTip().isEmpty());
    // Ticking amend does not enable Commit either; the box is then cleared again so the later
    // check of the tooltip starts from a plain commit.
    tab.amendBox()->setChecked(true);
    settlePanelGit();
    EXPECT_FALSE(tab.commitButton()->isEnabled());
    tab.amendBox()->setChecked(false);
    settlePanelGit();

    // Continue Rebase finishes it without an editor; the commit is on main.
    QTest::mouseClick(tab.continueRebaseButton(), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(p.git().inProgress().kind, Kind::none);
    EXPECT_EQ(p.git().lastError(), std::nullopt);
    EXPECT_EQ(p.view->branchLabel()->text(), "main");
    EXPECT_FALSE(tab.conflictBar()->isVisible());
    EXPECT_FALSE(p.view->conflictMark()->isVisible());
    // Without this folder, git no longer holds any rebase state.
    EXPECT_FALSE(QFileInfo::exists(d.work.path() + "/.git/rebase-merge"));
    // "ours" now sits on top of "theirs", as a rebase puts it.
    EXPECT_EQ(d.work.text({"log", "--format=%s", "main"}), "ours\ntheirs\nbase");
    EXPECT_EQ(d.work.read("a.txt"), "resolved\n");
    EXPECT_EQ(d.work.text({"symbolic-ref", "--short", "HEAD"}), "main");
    EXPECT_TRUE(tab.commitButton()->toolTip().isEmpty());
}

// Abort first asks for confirmation; declining leaves the rebase in place, and confirming restores
// the branch to the commit it had before the pull.
TEST(InProgress, abortRebaseAsksThenPutsTheBranchBackAsItWas) {
    Diverged d;
    Panel p(d.work.path());
    pullAndWait(p);
    ChangesTab& tab = *p.changes();
    ASSERT_EQ(tab.abortButton()->text(), "Abort Rebase");

    // The fake dialogs record each question, so the wording and the button label can be checked.
    QTest::mouseClick(tab.abortButton(), Qt::LeftButton); // Cancel
    ASSERT_EQ(p.dialogs.asked.size(), 1);
    EXPECT_EQ(p.dialogs.asked[0].text, "Abort the rebase?");
    EXPECT_EQ(p.dialogs.asked[0].confirmLabel, "Abort Rebase");
    EXPECT_EQ(p.git().inProgress().kind, Kind::rebase);

    // Each queued answer is given to one question, in order.
    p.dialogs.answers = {true};
    QTest::mouseClick(tab.abortButton(), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(p.git().lastError(), std::nullopt);
    EXPECT_EQ(p.git().inProgress().kind, Kind::none);
    // After the abort, HEAD is work's own commit again, and it is attached to main.
    EXPECT_EQ(d.work.text({"rev-parse", "HEAD"}), d.oursSha);
    EXPECT_EQ(d.work.text({"symbolic-ref", "--short", "HEAD"}), "main");
    EXPECT_EQ(d.work.read("a.txt"), "ours\n");
    EXPECT_FALSE(tab.conflictBar()->isVisible());
    EXPECT_EQ(p.view->branchLabel()->text(), "main");
}

// Both branches changed a.txt from the same base, so merging topic into main stops on a conflict.
TEST(InProgress, aMergeWithItsConflictStagedStaysShownUntilItIsCommitted) {
    Repo repo("merge");
    repo.write("a.txt", "base\n");
    repo.commitAll("base");
    repo.git({"checkout", "-q", "-b", "topic"});
    repo.write("a.txt", "topic\n");
    repo.commitAll("topic");
    repo.git({"checkout", "-q", "main"});
    repo.write("a.txt", "main\n");
    repo.commitAll("main");
    repo.git({"merge", "-q", "topic"}, 1);

    Panel p(repo.path());
    ChangesTab& tab = *p.changes();
    EXPECT_EQ(tab.conflictLabel()->text(), "1 conflicted");
    EXPECT_EQ(tab.abortButton()->text(), "Abort Merge");
    // A merge has no continue step, so the Continue Rebase button is hidden.
    EXPECT_FALSE(tab.continueRebaseButton()->isVisible());

    // Staged with its markers still in it: no file is conflicted, the merge still waits.
    clickRow(tab, "a.txt", false, Action::stage);
    // Staging removes the file from the conflicted list even though its markers remain, yet the
    // bar stays while the merge is unfinished.
    EXPECT_TRUE(p.git().conflictedFiles().isEmpty());
    EXPECT_TRUE(tab.conflictBar()->isVisible());
    EXPECT_EQ(tab.conflictLabel()->text(), "Merge in progress");
    EXPECT_TRUE(tab.abortButton()->isVisible());
    EXPECT_TRUE(p.view->conflictMark()->isVisible());
    EXPECT_EQ(p.view->conflictMark()->toolTip(), "Merge in progress: commit to conclude it");
    EXPECT_EQ(p.view->branchLabel()->text(), "main");

    // The commit concludes the merge, and the bar goes with it.
    tab.messageField()->setPlainText("Merge topic");
    ASSERT_TRUE(tab.commitButton()->isEnabled());
    QTest::mouseClick(tab.commitButton(), Qt::LeftButton);
    settlePanelGit();
    // rev-list --parents prints the commit followed by its parents, so three words means a merge
    // commit with two parents.
    EXPECT_EQ(repo.text({"rev-list", "--parents", "-n", "1", "HEAD"}).split(' ').size(), 3);
    EXPECT_FALSE(tab.conflictBar()->isVisible());
    EXPECT_FALSE(p.view->conflictMark()->isVisible());
}

// A stash pop that conflicts leaves no operation in progress, so the bar shows the conflict but
// neither an abort nor a continue button.
TEST(InProgress, aConflictLeftByAStashHasNothingToAbort) {
    Repo repo("stash");
    repo.write("a.txt", "base\n");
    repo.commitAll("base");
    repo.write("a.txt", "stashed\n");
    repo.git({"stash", "-q"});
    repo.write("a.txt", "committed\n");
    repo.commitAll("committed");
    repo.git({"stash", "pop", "-q"}, 1);

    Panel p(repo.path());
    ChangesTab& tab = *p.changes();
    EXPECT_EQ(p.git().inProgress().kind, Kind::none);
    EXPECT_TRUE(tab.conflictBar()->isVisible());
    EXPECT_EQ(tab.conflictLabel()->text(), "1 conflicted");
    EXPECT_FALSE(tab.abortButton()->isVisible());
    EXPECT_FALSE(tab.continueRebaseButton()->isVisible());
    // The tooltip names only the working-tree conflict and no operation.
    EXPECT_EQ(p.view->conflictMark()->toolTip(), "Merge conflicts in working tree");
}

// Discarding an untracked file or folder moves it into the trash after one question; a tracked
// file is restored from git instead; and failures, including names that are not valid UTF-8, keep
// the file.
TEST(InProgress, discardMovesAnUntrackedFileOrFolderToTheTrashAfterSayingSo) {
    Repo repo("untracked");
    repo.write("kept.txt", "kept\n");
    repo.commitAll("base");
    repo.write("notes.txt", "my notes\n");
    repo.write("scratch/draft.txt", "draft\n");
    repo.write("kept.txt", "changed\n");
    // The trash holds its files under "files" and one ".trashinfo" record per item under "info".
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";

    Panel p(repo.path());
    ChangesTab& tab = *p.changes();
    clickRow(tab, "notes.txt", false, Action::discard); // Cancel
    ASSERT_EQ(p.dialogs.asked.size(), 1);
    EXPECT_EQ(p.dialogs.asked[0].text, "Move \u201Cnotes.txt\u201D to the Trash?");
    EXPECT_TRUE(p.dialogs.asked[0].informativeText.contains("Trash"));
    EXPECT_EQ(p.dialogs.asked[0].confirmLabel, "Move to Trash");
    EXPECT_TRUE(QFileInfo::exists(repo.path() + "/notes.txt"));

    // Two answers are queued: one for notes.txt and one for the scratch/ folder below.
    p.dialogs.answers = {true, true};
    clickRow(tab, "notes.txt", false, Action::discard);
    EXPECT_FALSE(QFileInfo::exists(repo.path() + "/notes.txt"));
    EXPECT_EQ(kelvotest::readFile(trash + "/files/notes.txt"), "my notes\n");
    EXPECT_TRUE(QFileInfo::exists(trash + "/info/notes.txt.trashinfo"));
    // Once moved to the trash, the file no longer has a row.
    EXPECT_EQ(rowOf(tab, "notes.txt", false), -1);
    processEvents();
    EXPECT_EQ(p.git().lastError(), std::nullopt);

    // An untracked folder is listed as "scratch/" and goes whole.
    clickRow(tab, "scratch/", false, Action::discard);
    EXPECT_EQ(p.dialogs.asked.last().text, "Move \u201Cscratch/\u201D to the Trash?");
    EXPECT_FALSE(QFileInfo::exists(repo.path() + "/scratch"));
    EXPECT_EQ(kelvotest::readFile(trash + "/files/scratch/draft.txt"), "draft\n");

    // A tracked file is still restored from git, after its own question.
    p.dialogs.answers = {true};
    clickRow(tab, "kept.txt", false, Action::discard);
    EXPECT_EQ(p.dialogs.asked.last().text, "Discard changes to \u201Ckept.txt\u201D?");
    // The tracked file gets back its committed content.
    EXPECT_EQ(repo.read("kept.txt"), "kept\n");

    // A trash that refuses says why and keeps the file.
    repo.write("other.txt", "other\n");
    p.view->refresh();
    settlePanelGit();
    // Makes the fake trash refuse with this reason.
    p.dialogs.trashFailure = "Permission denied";
    p.dialogs.answers = {true};
    clickRow(tab, "other.txt", false, Action::discard);
    processEvents();
    EXPECT_TRUE(QFileInfo::exists(repo.path() + "/other.txt"));
    EXPECT_EQ(p.git().lastError(), "Could not move \u201Cother.txt\u201D to the Trash: Permission denied");
    EXPECT_TRUE(p.view->errorLine()->isVisible());
    // The refused file keeps its row.
    EXPECT_NE(rowOf(tab, "other.txt", false), -1);

    // A name that is not UTF-8 shows as its look-alike would: neither goes to the Trash.
    p.dialogs.trashFailure.reset();
    // Works on raw bytes so the names below reach the file system exactly as written.
    const QByteArray root = QFile::encodeName(repo.path());
    // The first name holds a byte that is not valid UTF-8, and the second holds the UTF-8 form of
    // U+FFFD. Both therefore display as the same name.
    for (const QByteArray& name : {QByteArray("caf\xE9.txt"), QByteArray("caf\xEF\xBF\xBD.txt")}) {
        // POSIX open() is used so the byte names reach the file system without passing through
        // QString.
        const int fd = ::open((root + "/" + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    p.view->refresh();
    settlePanelGit();
    const qsizetype asked = p.dialogs.asked.size();
    p.dialogs.answers = {true};
    // The row's name is the display form that both files share.
    clickRow(tab, u"caf\uFFFD.txt"_qs, false, Action::discard);
    processEvents();
    // Since no question was asked, the refusal came before any dialog.
    EXPECT_EQ(p.dialogs.asked.size(), asked);
    EXPECT_EQ(::access((root + "/caf\xE9.txt").constData(), F_OK), 0);
    EXPECT_EQ(::access((root + "/caf\xEF\xBF\xBD.txt").constData(), F_OK), 0);
    ASSERT_TRUE(p.git().lastError());
    EXPECT_TRUE(p.git().lastError()->contains("not UTF-8")) << p.git().lastError()->toStdString();
}

TEST(InProgress, aSuccessfulOperationClearsTheErrorLineAndAFailureStaysUntilThen) {
    Repo repo("errors");
    repo.write("a.txt", "a\n");
    repo.commitAll("base");
    repo.git({"checkout", "-q", "-b", "topic-x"});
    repo.write("b.txt", "b\n");
    repo.commitAll("topic");
    repo.git({"checkout", "-q", "main"});

    Panel p(repo.path());
    // Deleting topic-x fails at this point because main does not contain its commit.
    EXPECT_TRUE(gitwait::steps(p.git()).deleteBranch("topic-x", false).isFailure());
    processEvents();
    ASSERT_TRUE(p.git().lastError().has_value());
    EXPECT_TRUE(p.git().lastError()->contains("not fully merged"));
    EXPECT_TRUE(p.view->errorLine()->isVisible());
    // Reading the repository again is no success of anything: the message stays.
    p.view->refresh();
    // Lets the error line pick up the refreshed state before it is checked.
    processEvents();
    EXPECT_TRUE(p.view->errorLine()->isVisible());

    // The merge succeeds, which clears the error that is still standing.
    EXPECT_TRUE(gitwait::steps(p.git()).mergeBranch("topic-x").isSuccess());
    processEvents();
    EXPECT_EQ(p.git().lastError(), std::nullopt);
    EXPECT_FALSE(p.view->errorLine()->isVisible());
    // Now that the branch is merged, deleting it also succeeds, and the line stays hidden.
    EXPECT_TRUE(gitwait::steps(p.git()).deleteBranch("topic-x", false).isSuccess());
    processEvents();
    EXPECT_FALSE(p.view->errorLine()->isVisible());
}
