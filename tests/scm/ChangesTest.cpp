// The Changes tab through the real panel and the real git: the two lists, the row
// buttons on awkward paths, commit and amend read back from git, Discard and Abort Merge
// with their questions.
#include "Eventually.h"
#include "ScmFixture.h"
#include "Views/SourceControl/CommitMessageEdit.h"
#include "Views/SourceControl/DiffSheetView.h"
#include "Views/SourceControl/DiffViewer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace scm;
using Action = FileStatusRow::Action;

namespace {

// The last commit's message without the line breaks git puts after it.
QString lastMessage(const Repo& repo) {
    // git log -1 --format=%B prints the raw message of HEAD's commit, and the bytes git returns
    // are decoded as UTF-8.
    QString message = QString::fromUtf8(repo.git({"log", "-1", "--format=%B"}));
    // Every trailing line break is chopped, not just one, so the messages set through the field
    // (which end without a break) compare equal to what git gives back.
    while (message.endsWith(u'\n'))
        message.chop(1);
    return message;
}

// Counts the commits reachable from HEAD. The amend steps below expect it to stay at 2 (the first
// commit plus the amended one) rather than grow to 3.
int commitCount(const Repo& repo) {
    return repo.text({"rev-list", "--count", "HEAD"}).toInt();
}

} // namespace

TEST(ChangesTab, cleanTreeListsAndMarks) {
    Repo repo("lists");
    repo.write("both.txt", "1\n");
    repo.write("dir/staged.txt", "1\n");
    repo.commitAll("first");
    Panel p(repo.path());
    ChangesTab& tab = *p.changes();
    EXPECT_TRUE(tab.cleanLabel()->isVisible());
    EXPECT_EQ(tab.cleanLabel()->text(), "Working tree clean");
    EXPECT_FALSE(tab.fileList()->isVisible());
    EXPECT_FALSE(tab.stageAllButton()->isEnabled());
    EXPECT_FALSE(tab.commitButton()->isEnabled());
    // With a clean tree and an empty message, only amend enables Commit. settlePanelGit lets the
    // panel's git work finish before the button is read.
    tab.amendBox()->setChecked(true);
    settlePanelGit();
    EXPECT_TRUE(tab.commitButton()->isEnabled());
    EXPECT_EQ(tab.commitButton()->text(), "Amend");
    tab.amendBox()->setChecked(false);
    settlePanelGit();
    EXPECT_EQ(tab.commitButton()->text(), "Commit");
    EXPECT_FALSE(tab.conflictBar()->isVisible());

    // Staged and unstaged changes of one file list it twice, with the working-tree letter.
    repo.write("both.txt", "2\n");
    // Staging "2" and then writing "3" gives both.txt a staged and an unstaged change. rm --cached
    // makes dir/staged.txt a staged deletion and also leaves it untracked.
    repo.git({"add", "both.txt"});
    repo.write("both.txt", "3\n");
    repo.git({"rm", "-q", "--cached", "dir/staged.txt"});
    repo.write("new file.txt", "new\n");
    // Writes made straight through the repo are only read back after refresh() and
    // settlePanelGit().
    p.view->refresh();
    settlePanelGit();
    EXPECT_FALSE(tab.cleanLabel()->isVisible());
    EXPECT_TRUE(tab.stageAllButton()->isEnabled());
    const FileStatusListModel& model = *tab.model();
    // Each row is flattened to a string: a header as its own text, a file as "letter name
    // (tooltip)". The name is the last path segment and the tooltip is the repo-relative path.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (model.kind(row) == FileStatusListModel::Kind::header)
            rows << index.data().toString();
        else
            rows << index.data(FileStatusListModel::letterRole).toString() + " " + index.data().toString() +
                        " (" + index.data(Qt::ToolTipRole).toString() + ")";
    }
    // The untracked dir/staged.txt is listed as the folder "dir/", so it appears once as U under
    // CHANGES.
    EXPECT_EQ(rows,
              (QStringList{"STAGED", "M both.txt (both.txt)", "D staged.txt (dir/staged.txt)", "CHANGES",
                           "M both.txt (both.txt)", "U dir/ (dir/)", "U new file.txt (new file.txt)"}));
    // The last argument picks the list (false is unstaged, true is staged), and -1 means no such
    // row. An untracked file never shows in the staged list.
    const int untracked = rowOf(tab, "new file.txt", false);
    EXPECT_EQ(model.index(untracked).data(FileStatusListModel::colorRole).toInt(), int(SystemColor::green));
    EXPECT_EQ(rowOf(tab, "new file.txt", true), -1);

    // Commit needs a message that is not blank.
    QTest::keyClicks(tab.messageField(), "   ");
    // A message of only spaces counts as blank, so Commit stays disabled.
    settlePanelGit();
    EXPECT_FALSE(tab.commitButton()->isEnabled());
    tab.messageField()->setPlainText("Real message");
    EXPECT_TRUE(tab.commitButton()->isEnabled());
}

TEST(ChangesTab, rowButtonsActOnTheirPathAlone) {
    // The names cover a space, non-ASCII letters, a leading dash that could be read as an option,
    // and the glob characters * and [ab].
    const QStringList awkward = {"with space.txt", "\u00FCn\u00EF\u00E7\u00F8d\u00E9.txt", "-x", "*.c",
                                 "sub/[ab].txt"};
    Repo repo("awkward");
    for (const QString& name : awkward)
        repo.write(name, "original\n");
    repo.write("x.c", "original\n");       // what "*.c" would also match as a pattern
    repo.write("sub/a.txt", "original\n"); // and "[ab].txt"
    repo.commitAll("first");
    Panel p(repo.path());
    ChangesTab& tab = *p.changes();

    // Each round dirties every file, then stages, unstages and discards only `name`. Any other
    // file coming back as "original" would mean the path reached git as a pattern (x.c, sub/a.txt)
    // or an option.
    for (const QString& name : awkward) {
        SCOPED_TRACE(name.toStdString());
        for (const QString& file : awkward + QStringList{"x.c", "sub/a.txt"})
            repo.write(file, "changed\n");
        p.view->refresh();
        settlePanelGit();

        clickRow(tab, name, false, Action::stage);
        // -z with a NUL split keeps git from quoting the non-ASCII name, so the list can be
        // compared to `name` as it is.
        EXPECT_EQ(repo.text({"diff", "--cached", "--name-only", "-z"}).split(QChar(0), Qt::SkipEmptyParts),
                  QStringList{name});
        clickRow(tab, name, true, Action::unstage);
        EXPECT_EQ(repo.text({"diff", "--cached", "--name-only"}), "");

        // The queued true answers the discard question with Discard.
        p.dialogs.answers = {true};
        clickRow(tab, name, false, Action::discard);
        ASSERT_EQ(p.dialogs.asked.size(), 1);
        // The question names only the last path segment, so "sub/[ab].txt" is asked about as
        // "[ab].txt".
        EXPECT_EQ(p.dialogs.asked.first().text,
                  QString("Discard changes to \u201C%1\u201D?").arg(name.section('/', -1)));
        p.dialogs.asked.clear();
        EXPECT_EQ(repo.read(name), "original\n");
        for (const QString& other : awkward + QStringList{"x.c", "sub/a.txt"}) {
            if (other != name)
                EXPECT_EQ(repo.read(other), "changed\n") << other.toStdString();
        }
        // Restores every file still changed before the next name dirties them again.
        repo.git({"checkout", "-q", "--", "."});
    }
}

TEST(ChangesTab, discardAsksAndCancelKeepsTheBytes) {
    Repo repo("discard");
    repo.write("keep.txt", "original\n");
    repo.commitAll("first");
    // A CRLF edit checks that Cancel leaves the file's exact bytes untouched.
    repo.write("keep.txt", "precious edit\r\n");
    Panel p(repo.path());
    ChangesTab& tab = *p.changes();

    clickRow(tab, "keep.txt", false, Action::discard); // no answer: Cancel
    ASSERT_EQ(p.dialogs.asked.size(), 1);
    const Confirmation& asked = p.dialogs.asked.first();
    EXPECT_EQ(asked.text, "Discard changes to \u201Ckeep.txt\u201D?");
    EXPECT_EQ(asked.informativeText, "Your changes to this file will be lost. This cannot be undone.");
    EXPECT_EQ(asked.confirmLabel, "Discard");
    EXPECT_EQ(repo.read("keep.txt"), "precious edit\r\n");
    EXPECT_NE(rowOf(tab, "keep.txt", false), -1);

    p.dialogs.answers = {true};
    clickRow(tab, "keep.txt", false, Action::discard);
    EXPECT_EQ(repo.read("keep.txt"), "original\n");
    EXPECT_TRUE(tab.cleanLabel()->isVisible());
}

TEST(ChangesTab, commitAndAmendReadBackFromGit) {
    Repo repo("commits");
    repo.write("a.txt", "1\n");
    repo.commitAll("first");
    Panel p(repo.path());
    ChangesTab& tab = *p.changes();

    // Given exactly: a leading blank and "-", line breaks kept.
    repo.write("a.txt", "2\n");
    p.view->refresh();
    settlePanelGit();
    QTest::mouseClick(tab.stageAllButton(), Qt::LeftButton);
    settlePanelGit();
    // The leading space and dash check that the message reaches git untrimmed and is not taken as
    // an option. The blank line and body lines must also survive as given.
    const QString message = " -x is not an option\n\nBody line one\nBody line two";
    tab.messageField()->setPlainText(message);
    ASSERT_TRUE(tab.commitButton()->isEnabled());
    QTest::mouseClick(tab.commitButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_EQ(lastMessage(repo), message);
    // After a successful commit the field and the view's stored message are both empty.
    EXPECT_EQ(tab.messageField()->toPlainText(), "");
    EXPECT_EQ(p.view->commitMessage(), "");
    EXPECT_TRUE(tab.cleanLabel()->isVisible());

    // Amend with an empty message keeps the last one and takes the staged change.
    repo.write("b.txt", "new\n");
    p.view->refresh();
    settlePanelGit();
    // Only b.txt is staged, so the amended commit must list a.txt from before plus b.txt, while
    // the count stays 2.
    clickRow(tab, "b.txt", false, Action::stage);
    tab.amendBox()->setChecked(true);
    settlePanelGit();
    QTest::mouseClick(tab.commitButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_EQ(lastMessage(repo), message);
    EXPECT_EQ(commitCount(repo), 2);
    EXPECT_EQ(repo.text({"show", "--name-only", "--format=", "HEAD"}), "a.txt\nb.txt");
    // The amend box unchecks itself after each amend, so the next commit is a plain one unless it
    // is checked again.
    EXPECT_FALSE(tab.amendBox()->isChecked());

    // Amend with a message replaces it, nothing staged.
    tab.amendBox()->setChecked(true);
    settlePanelGit();
    tab.messageField()->setPlainText("-- reworded");
    QTest::mouseClick(tab.commitButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_EQ(lastMessage(repo), "-- reworded");
    EXPECT_EQ(commitCount(repo), 2);
    EXPECT_EQ(tab.messageField()->toPlainText(), "");
    EXPECT_FALSE(tab.amendBox()->isChecked());
}

TEST(ChangesTab, conflictBarAbortsTheMergeOnlyWhenConfirmed) {
    Repo repo("conflict");
    repo.write("one.txt", "base\n");
    repo.write("two.txt", "base\n");
    repo.commitAll("base");
    repo.git({"checkout", "-q", "-b", "other"});
    repo.write("one.txt", "theirs\n");
    repo.write("two.txt", "theirs\n");
    repo.commitAll("theirs");
    repo.git({"checkout", "-q", "main"});
    repo.write("one.txt", "ours\n");
    repo.write("two.txt", "ours\n");
    repo.commitAll("ours");
    // Both files differ on both branches, so the merge stops with two conflicts, which is the "2
    // conflicted" shown below.
    repo.git({"merge", "-q", "other"}, 1);

    Panel p(repo.path());
    ChangesTab& tab = *p.changes();
    EXPECT_TRUE(p.view->conflictMark()->isVisible());
    EXPECT_EQ(p.view->conflictMark()->toolTip(), "Merge conflicts in working tree");
    EXPECT_TRUE(tab.conflictBar()->isVisible());
    EXPECT_EQ(tab.conflictLabel()->text(), "2 conflicted");
    // A conflicted file carries the letter "!" in the working-tree list.
    EXPECT_EQ(tab.model()->index(rowOf(tab, "one.txt", false)).data(FileStatusListModel::letterRole), "!");

    // Commit fails with git's message and keeps the message.
    tab.messageField()->setPlainText("Merge attempt");
    ASSERT_TRUE(tab.commitButton()->isEnabled());
    QTest::mouseClick(tab.commitButton(), Qt::LeftButton);
    processEvents();
    // The commit fails while conflicts remain. The typed message is kept so it is not lost, and
    // git's error shows in the error line.
    EXPECT_EQ(tab.messageField()->toPlainText(), "Merge attempt");
    ASSERT_TRUE(p.git().lastError().has_value());
    EXPECT_TRUE(p.view->errorLine()->isVisible());

    // No answer is queued, so the question is cancelled and the merge must stay in progress.
    QTest::mouseClick(tab.abortButton(), Qt::LeftButton); // Cancel
    ASSERT_EQ(p.dialogs.asked.size(), 1);
    EXPECT_EQ(p.dialogs.asked.first().text, "Abort the merge?");
    EXPECT_EQ(p.dialogs.asked.first().informativeText,
              "Resolved conflicts and other changes made during the merge will be lost.");
    EXPECT_EQ(p.dialogs.asked.first().confirmLabel, "Abort Merge");
    EXPECT_TRUE(tab.conflictBar()->isVisible());
    // MERGE_HEAD still having content shows git still considers the merge in progress.
    EXPECT_TRUE(kelvotest::readFile(repo.path() + "/.git/MERGE_HEAD").size() > 0);

    p.dialogs.answers = {true};
    QTest::mouseClick(tab.abortButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_FALSE(tab.conflictBar()->isVisible());
    EXPECT_FALSE(p.view->conflictMark()->isVisible());
    // After the abort, the working tree is back at the "ours" commit and nothing is listed.
    EXPECT_EQ(repo.read("one.txt"), "ours\n");
    EXPECT_TRUE(tab.cleanLabel()->isVisible());
}

TEST(ChangesTab, clickingARowOpensItsDiffSheetOnItsListsViewUntilClosed) {
    Repo repo("sheet");
    repo.write("dir/a.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n");
    repo.commitAll("first");
    repo.write("dir/a.txt", "one\n2\n3\n4\n5\n6\n7\n8\n9\n");
    repo.git({"add", "dir/a.txt"});
    repo.write("dir/a.txt", "one\n2\n3\n4\n5\n6\n7\n8\nnine\n");
    Panel p(repo.path());
    const struct {
        bool staged;
        const char* segment;
        const char* shows;
    } cases[] = {{false, "diffSheetWorking", "+nine"}, {true, "diffSheetStaged", "+one"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segment);
        clickRow(*p.changes(), "dir/a.txt", c.staged);
        EXPECT_EQ(p.view->diffPath(), "dir/a.txt");
        ASSERT_NE(p.view->diffSheet(), nullptr);
        DiffSheetView& sheet = *p.view->diffSheet();
        EXPECT_EQ(sheet.path(), "dir/a.txt");
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.isStagedView(), c.staged);
        EXPECT_TRUE(sheet.findChild<QToolButton*>(c.segment)->isChecked());
        // The diff text arrives after the sheet opens, so it is polled until the viewer is ready
        // and has text.
        ASSERT_EVENTUALLY(sheet.viewer()->isReady() && !sheet.viewer()->diffText().isEmpty());
        EXPECT_TRUE(sheet.viewer()->diffText().contains(c.shows)) << sheet.viewer()->diffText().toStdString();
        const auto* action = sheet.findChild<QToolButton*>("hunkAction");
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), c.staged ? "Unstage hunk" : "Stage hunk");
        // However the sheet is dismissed, the view drops both the path and the sheet, so the next
        // case opens a fresh one.
        sheet.reject(); // any dismissal
        EXPECT_EQ(p.view->diffPath(), std::nullopt);
        EXPECT_EQ(p.view->diffSheet(), nullptr);
    }
}

TEST(ChangesTab, messageFieldGrowsFromTwoToFourLines) {
    CommitMessageEdit field;
    field.resize(300, 10);
    field.show();
    const struct {
        QString text;
        int lines;
    } cases[] = {{"", 2}, {"one", 2}, {"one\ntwo\nthree", 3}, {"1\n2\n3\n4\n5\n6\n7", 4}};
    for (const auto& c : cases) {
        field.setPlainText(c.text);
        ASSERT_EVENTUALLY_EQ(field.shownLines(), c.lines);
        // Up to four lines fit without scrolling; more scroll inside the field.
        const int lineCount = int(c.text.count(u'\n')) + 1;
        ASSERT_EVENTUALLY_EQ(field.verticalScrollBar()->maximum() > 0,
                             lineCount > CommitMessageEdit::maxLines);
    }
    // Return inserts a line break; it submits nothing.
    field.clear();
    QTest::keyClicks(&field, "a");
    settlePanelGit();
    // Return only adds a line break, giving "a\nb", rather than committing.
    QTest::keyClick(&field, Qt::Key_Return);
    settlePanelGit();
    QTest::keyClicks(&field, "b");
    settlePanelGit();
    EXPECT_EQ(field.toPlainText(), "a\nb");
}
