// The Branches, Stashes, Tags and Remotes tabs, driven through their widgets with the
// pointer, on throw-away repositories and a local bare "origin".
#include "GitFixture.h"
#include "Views/SourceControl/BranchesTab.h"
#include "Views/SourceControl/RemotesTab.h"
#include "Views/SourceControl/SourceControlDialogs.h"
#include "Views/SourceControl/SourceControlTabs.h"
#include "Views/SourceControl/StashesTab.h"
#include "Views/SourceControl/TagsTab.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using gitfixture::Repo;
using gitfixture::waitUntil;

// A bare origin with one commit on main and a clone of it, open in the service.
// The service of the tabs under test: a click waits for the git it starts.
GitService* tabsGit = nullptr;

struct Clone {
    Repo bare{"origin", true};
    Repo work{"work"};
    WaitingGit git;
    Clone() {
        tabsGit = &git;
        work.write("readme.txt", "hello\n");
        work.commitAll("first");
        work.git({"remote", "add", "origin", bare.path()});
        work.git({"push", "-q", "-u", "origin", "main"});
        EXPECT_TRUE(git.open(work.path()));
    }
    ~Clone() { tabsGit = nullptr; }
};

// Shows `tab` as a window so the pointer can reach its rows.
void present(QWidget& tab) {
    tab.resize(420, 500);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
}

void hover(HoverRowList* list, int row) {
    const QPoint centre = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseMove(list->viewport(), centre);
    QCoreApplication::processEvents();
}

QStringList tooltips(HoverRowList* list, int row) {
    QStringList texts;
    for (const RowButton& b : list->buttons(row))
        texts << b.tooltip;
    return texts;
}

// Moves the pointer over `row` and clicks its button with `tooltip`.
void clickRowButton(HoverRowList* list, int row, const QString& tooltip) {
    hover(list, row);
    ASSERT_EQ(list->hoveredRow(), row);
    const int index = int(tooltips(list, row).indexOf(tooltip));
    ASSERT_GE(index, 0) << "no button " << tooltip.toStdString() << " on row " << row;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(row, index).center());
    if (tabsGit)
        gitwait::settle(*tabsGit);
    QCoreApplication::processEvents();
}

int rowOf(const BranchesTab& tab, const QString& name) {
    for (int i = 0; i < tab.entries().size(); ++i)
        if (tab.entries()[i].kind != BranchesTab::Entry::Kind::header && tab.entries()[i].branch.name == name)
            return i;
    return -1;
}

// Answers every question with the button named `answer` and records the titles.
struct Answers : SourceControlDialogs {
    QString answer = "Cancel";
    QStringList titles;
    QList<QStringList> buttons;
    int ask(const ConfirmationRequest& r, QWidget*) override {
        titles << r.title;
        QStringList names;
        for (const auto& b : r.buttons)
            names << b.text;
        buttons << names;
        return int(names.indexOf(answer));
    }
    bool confirm(const Confirmation&, QWidget*) override { return false; }
    void copyToClipboard(const QString&) override {}
    Answers& with(const QString& text) {
        answer = text;
        titles.clear();
        buttons.clear();
        return *this;
    }
};

TEST(BranchesTab, sectionsRowsAndTheFormFollowTheRepository) {
    Clone c;
    BranchesTab tab(c.git);
    present(tab);
    QStringList shown;
    for (const auto& e : tab.entries())
        shown << (e.kind == BranchesTab::Entry::Kind::header ? e.title : e.branch.name);
    EXPECT_EQ(shown, QStringList({"Local", "main", "Remote", "origin/main"}));

    // The current branch offers nothing; the remote row offers its checkout.
    hover(tab.list(), rowOf(tab, "main"));
    EXPECT_TRUE(tab.list()->buttons(rowOf(tab, "main")).isEmpty());
    hover(tab.list(), rowOf(tab, "origin/main"));
    EXPECT_EQ(tooltips(tab.list(), rowOf(tab, "origin/main")),
              QStringList({"Checkout (create local tracking branch)"}));

    // Create: trimmed, switches, empties the field; blank keeps the button disabled.
    tab.nameField()->setText("   ");
    EXPECT_FALSE(tab.createButton()->isEnabled());
    tab.nameField()->setText("  topic  ");
    ASSERT_TRUE(tab.createButton()->isEnabled());
    QTest::keyClick(tab.nameField(), Qt::Key_Return); // Return submits nothing
    gitwait::settle(c.git);
    EXPECT_EQ(c.git.branch(), "main");
    tab.createButton()->click();
    gitwait::settle(c.git);
    EXPECT_EQ(c.git.branch(), "topic");
    EXPECT_TRUE(tab.nameField()->text().isEmpty());

    // A name git refuses stays in the field to be mended; git's message is the error.
    c.git.setLastError(std::nullopt);
    tab.nameField()->setText("main");
    tab.createButton()->click();
    gitwait::settle(c.git);
    EXPECT_EQ(tab.nameField()->text(), "main");
    EXPECT_TRUE(waitUntil([&] { return c.git.lastError().has_value(); }));

    // The other local rows: checkout, merge, delete, in that order; checkout at once.
    hover(tab.list(), rowOf(tab, "main"));
    EXPECT_EQ(tooltips(tab.list(), rowOf(tab, "main")),
              QStringList({"Checkout", "Merge into current", "Delete"}));
    clickRowButton(tab.list(), rowOf(tab, "main"), "Checkout");
    gitwait::settle(c.git);
    EXPECT_EQ(c.git.branch(), "main");
}

TEST(BranchesTab, remoteBranchesCheckOutAsTrackingBranches) {
    Clone c;
    c.work.git({"checkout", "-q", "-b", "feature/x"});
    c.work.write("x.txt", "x\n");
    c.work.commitAll("x");
    c.work.git({"push", "-q", "origin", "feature/x"});
    c.work.git({"checkout", "-q", "main"});
    c.work.git({"branch", "-q", "-D", "feature/x"});
    c.git.refreshAll();

    BranchesTab tab(c.git);
    present(tab);
    const int row = rowOf(tab, "origin/feature/x");
    ASSERT_GE(row, 0);
    clickRowButton(tab.list(), row, "Checkout (create local tracking branch)");
    gitwait::settle(c.git);
    EXPECT_EQ(c.git.branch(), "feature/x");
    EXPECT_EQ(c.work.git({"rev-parse", "--abbrev-ref", "feature/x@{upstream}"}).trimmed(),
              "origin/feature/x");
}

TEST(BranchesTab, mergeAndDeleteAskFirst) {
    Clone c;
    c.work.git({"checkout", "-q", "-b", "dev"});
    c.work.write("readme.txt", "dev\n");
    c.work.commitAll("dev change");
    c.work.git({"checkout", "-q", "main"});
    c.work.write("readme.txt", "main\n");
    c.work.commitAll("main change");
    c.git.refreshAll();

    Answers answers;
    BranchesTab tab(c.git, nullptr, &answers);
    present(tab);
    {
        Answers& cancel = answers.with("Cancel");
        clickRowButton(tab.list(), rowOf(tab, "dev"), "Merge into current");
        gitwait::settle(c.git);
        EXPECT_EQ(cancel.titles, QStringList({"Merge dev into main?"}));
        EXPECT_EQ(cancel.buttons.value(0), QStringList({"Merge", "Cancel"}));
        EXPECT_FALSE(c.git.hasConflicts());

        clickRowButton(tab.list(), rowOf(tab, "dev"), "Delete");
        gitwait::settle(c.git);
        EXPECT_EQ(cancel.titles.value(1), "Delete branch dev?");
        EXPECT_EQ(cancel.buttons.value(1), QStringList({"Delete (safe)", "Force delete (-D)", "Cancel"}));
        EXPECT_GE(rowOf(tab, "dev"), 0);
    }
    {
        // git refuses to delete unmerged work safely; the message is the error.
        answers.with("Delete (safe)");
        c.git.setLastError(std::nullopt);
        clickRowButton(tab.list(), rowOf(tab, "dev"), "Delete");
        gitwait::settle(c.git);
        EXPECT_GE(rowOf(tab, "dev"), 0);
        EXPECT_TRUE(waitUntil([&] { return c.git.lastError().has_value(); }));
    }
    {
        answers.with("Merge");
        clickRowButton(tab.list(), rowOf(tab, "dev"), "Merge into current");
        gitwait::settle(c.git);
        EXPECT_TRUE(c.git.hasConflicts());
        c.git.abortMerge();
    }
    {
        answers.with("Force delete (-D)");
        clickRowButton(tab.list(), rowOf(tab, "dev"), "Delete");
        gitwait::settle(c.git);
        EXPECT_EQ(rowOf(tab, "dev"), -1);
    }
}

TEST(StashesTab, stashesApplyPopAndDrop) {
    Clone c;
    Answers answers;
    StashesTab tab(c.git, nullptr, &answers);
    present(tab);
    EXPECT_TRUE(tab.emptyLabel()->isVisible());
    EXPECT_EQ(tab.emptyLabel()->text(), "No stashes");
    EXPECT_FALSE(tab.stashButton()->isEnabled()); // clean tree

    // An untracked file alone enables Stash; without -u git saves nothing and says so.
    c.work.write("new.txt", "new\n");
    c.git.refreshStatus();
    ASSERT_TRUE(tab.stashButton()->isEnabled());
    c.git.setLastError(std::nullopt);
    tab.stashButton()->click();
    gitwait::settle(c.git);
    EXPECT_TRUE(waitUntil([&] { return c.git.lastError().has_value(); }));
    EXPECT_TRUE(c.git.stashes().isEmpty());

    tab.messageField()->setText("  keep spaces ");
    tab.untrackedBox()->setChecked(true);
    tab.stashButton()->click();
    gitwait::settle(c.git);
    ASSERT_EQ(c.git.stashes().size(), 1);
    // git keeps the leading spaces of the subject (it trims only the end when listing).
    EXPECT_TRUE(c.git.stashes()[0].message.endsWith("  keep spaces"))
        << c.git.stashes()[0].message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(c.work.path() + "/new.txt"));
    EXPECT_TRUE(tab.messageField()->text().isEmpty());
    EXPECT_TRUE(tab.untrackedBox()->isChecked());
    EXPECT_FALSE(tab.emptyLabel()->isVisible());

    hover(tab.list(), 0);
    EXPECT_EQ(tooltips(tab.list(), 0), QStringList({"Apply (keep stash)", "Pop (apply + drop)", "Drop"}));

    // A pop that conflicts with local changes keeps the entry, as git does.
    c.work.write("new.txt", "different\n");
    c.git.refreshStatus();
    clickRowButton(tab.list(), 0, "Pop (apply + drop)");
    gitwait::settle(c.git);
    EXPECT_EQ(c.git.stashes().size(), 1);
    QFile::remove(c.work.path() + "/new.txt");
    c.git.refreshStatus();

    clickRowButton(tab.list(), 0, "Apply (keep stash)");
    gitwait::settle(c.git);
    EXPECT_EQ(c.work.read("new.txt"), "new\n");
    EXPECT_EQ(c.git.stashes().size(), 1);
    {
        Answers& cancel = answers.with("Cancel");
        clickRowButton(tab.list(), 0, "Drop");
        gitwait::settle(c.git);
        EXPECT_EQ(cancel.titles, QStringList({"Drop stash@{0}?"}));
        EXPECT_EQ(c.git.stashes().size(), 1);
    }
    answers.with("Drop");
    clickRowButton(tab.list(), 0, "Drop");
    gitwait::settle(c.git);
    EXPECT_TRUE(c.git.stashes().isEmpty());
    EXPECT_TRUE(tab.emptyLabel()->isVisible());
}

TEST(TagsTab, createsPushesAndDeletesTags) {
    Clone c;
    TagsTab tab(c.git);
    present(tab);
    EXPECT_EQ(tab.emptyLabel()->text(), "No tags");
    EXPECT_TRUE(tab.emptyLabel()->isVisible());

    tab.nameField()->setText(" \t ");
    EXPECT_FALSE(tab.createButton()->isEnabled());
    tab.nameField()->setText("  v1.0 ");
    tab.createButton()->click();
    gitwait::settle(c.git);
    tab.nameField()->setText("v2.0");
    tab.annotationField()->setText("  ");
    tab.createButton()->click();
    gitwait::settle(c.git);
    EXPECT_TRUE(tab.nameField()->text().isEmpty());
    EXPECT_TRUE(tab.annotationField()->text().isEmpty());
    ASSERT_EQ(c.git.tags().size(), 2);
    EXPECT_EQ(c.work.git({"cat-file", "-t", "v1.0"}).trimmed(), "commit"); // lightweight
    EXPECT_EQ(c.work.git({"cat-file", "-t", "v2.0"}).trimmed(), "tag");    // annotated

    int row = c.git.tags()[0].name == "v1.0" ? 0 : 1;
    clickRowButton(tab.list(), row, "Push tag");
    gitwait::settle(c.git);
    EXPECT_TRUE(waitUntil([&] { return !c.git.isBusy(); }));
    EXPECT_TRUE(waitUntil([&] {
        return c.bare.gitExit({"rev-parse", "-q", "--verify", "refs/tags/v1.0"}) == 0;
    }));

    clickRowButton(tab.list(), row, "Delete tag");
    gitwait::settle(c.git);
    ASSERT_EQ(c.git.tags().size(), 1);
    EXPECT_EQ(c.git.tags()[0].name, "v2.0");
    // Deleting is local only.
    EXPECT_EQ(c.bare.gitExit({"rev-parse", "-q", "--verify", "refs/tags/v1.0"}), 0);
}

TEST(RemotesTab, addsEditsAndRemovesRemotesWithoutShowingPasswords) {
    Clone c;
    c.work.git({"remote", "add", "mirror", "https://user:secret@example.invalid/r.git"});
    c.git.refreshRemotes();
    RemotesTab tab(c.git);
    present(tab);

    // Blank after trimming: nothing runs and both fields keep their text.
    tab.nameField()->setText("  ");
    tab.urlField()->setText("x");
    ASSERT_TRUE(tab.addButton()->isEnabled());
    tab.addButton()->click();
    gitwait::settle(c.git);
    EXPECT_EQ(tab.nameField()->text(), "  ");
    EXPECT_EQ(c.git.remotes().size(), 2);
    tab.nameField()->setText(" backup ");
    tab.urlField()->setText(" /srv/backup.git ");
    tab.addButton()->click();
    gitwait::settle(c.git);
    EXPECT_TRUE(tab.nameField()->text().isEmpty());
    EXPECT_EQ(c.work.git({"config", "remote.backup.url"}).trimmed(), "/srv/backup.git");

    int mirror = -1;
    for (int i = 0; i < c.git.remotes().size(); ++i)
        if (c.git.remotes()[i].name == "mirror")
            mirror = i;
    ASSERT_GE(mirror, 0);
    EXPECT_FALSE(c.git.remotes()[mirror].url.contains("secret"));
    clickRowButton(tab.list(), mirror, "Edit URL");
    gitwait::settle(c.git);
    ASSERT_NE(tab.urlEditor("mirror"), nullptr);
    EXPECT_FALSE(tab.urlEditor("mirror")->text().contains("secret"));
    tab.urlEditor("mirror")->setText("https://example.invalid/new.git");
    tab.cancelButton("mirror")->click();
    gitwait::settle(c.git);
    EXPECT_EQ(c.work.git({"config", "remote.mirror.url"}).trimmed(),
              "https://user:secret@example.invalid/r.git");

    // Only the path changed: the stored password is kept, and neither the field nor the
    // list shows it.
    clickRowButton(tab.list(), mirror, "Edit URL");
    gitwait::settle(c.git);
    QTest::keyClick(tab.urlEditor("mirror"), Qt::Key_End);
    gitwait::settle(c.git);
    QTest::keyClick(tab.urlEditor("mirror"), Qt::Key_Backspace);
    gitwait::settle(c.git);
    QTest::keyClicks(tab.urlEditor("mirror"), "x");
    tab.saveButton("mirror")->click();
    gitwait::settle(c.git);
    EXPECT_EQ(c.work.git({"config", "remote.mirror.url"}).trimmed(),
              "https://user:secret@example.invalid/r.gix");
    for (const GitRemote& remote : c.git.remotes())
        EXPECT_FALSE(remote.url.contains("secret"));
    // A password typed by the user is theirs.
    clickRowButton(tab.list(), mirror, "Edit URL");
    gitwait::settle(c.git);
    EXPECT_FALSE(tab.urlEditor("mirror")->text().contains("secret"));
    tab.urlEditor("mirror")->setText("https://user:typed@example.invalid/r.git");
    tab.saveButton("mirror")->click();
    gitwait::settle(c.git);
    EXPECT_EQ(c.work.git({"config", "remote.mirror.url"}).trimmed(),
              "https://user:typed@example.invalid/r.git");
    // Another host carries nothing over.
    clickRowButton(tab.list(), mirror, "Edit URL");
    gitwait::settle(c.git);
    tab.urlEditor("mirror")->setText("https://user@elsewhere.invalid/r.git");
    tab.saveButton("mirror")->click();
    gitwait::settle(c.git);
    EXPECT_EQ(c.work.git({"config", "remote.mirror.url"}).trimmed(), "https://user@elsewhere.invalid/r.git");
    clickRowButton(tab.list(), mirror, "Edit URL");
    gitwait::settle(c.git);
    tab.urlEditor("mirror")->setText("https://example.invalid/new.git");
    tab.saveButton("mirror")->click();
    gitwait::settle(c.git);
    EXPECT_EQ(c.work.git({"config", "remote.mirror.url"}).trimmed(), "https://example.invalid/new.git");

    clickRowButton(tab.list(), mirror, "Remove remote");
    gitwait::settle(c.git);
    EXPECT_NE(c.work.gitExit({"config", "remote.mirror.url"}), 0);
}

// A token as the user name, or in the query, is as secret as a password: the list, its
// tooltip and the editor show none of it, and editing the path keeps it stored.
TEST(RemotesTab, mendTokensInTheUserNameOrQueryAreNeverShown) {
    Clone c;
    c.work.git({"remote", "add", "hub", "https://ghp_S3CR3T@github.example/o/r.git?access_token=q5tok"});
    c.git.refreshRemotes();
    RemotesTab tab(c.git);
    present(tab);
    const int hub = [&] {
        for (int i = 0; i < c.git.remotes().size(); ++i)
            if (c.git.remotes()[i].name == "hub")
                return i;
        return -1;
    }();
    ASSERT_GE(hub, 0);
    const auto shown = [&] {
        QString all = c.git.remotes()[hub].url + tab.list()->toolTipOf(hub);
        if (QLineEdit* editor = tab.urlEditor("hub"))
            all += editor->text();
        return all;
    };
    EXPECT_EQ(c.git.remotes()[hub].url, "https://github.example/o/r.git?access_token=***");
    clickRowButton(tab.list(), hub, "Edit URL");
    gitwait::settle(c.git);
    ASSERT_NE(tab.urlEditor("hub"), nullptr);
    EXPECT_FALSE(shown().contains("S3CR3T") || shown().contains("q5tok")) << shown().toStdString();
    tab.urlEditor("hub")->setText("https://github.example/o/other.git?access_token=***");
    tab.saveButton("hub")->click();
    gitwait::settle(c.git);
    EXPECT_EQ(c.work.git({"config", "remote.hub.url"}).trimmed(),
              "https://ghp_S3CR3T@github.example/o/other.git?access_token=q5tok");
    EXPECT_FALSE(shown().contains("S3CR3T") || shown().contains("q5tok"));
}

// Save of the URL as shown runs no git: an address whose hidden password could not be put
// back (the "user:pw@host:path" form) keeps it.
TEST(RemotesTab, mendSavingAnUnchangedURLRunsNoGit) {
    Clone c;
    c.work.git({"remote", "add", "scp", "ann:s3cret@host.example:r.git"});
    c.git.refreshRemotes();
    RemotesTab tab(c.git);
    present(tab);
    int row = -1;
    for (int i = 0; i < c.git.remotes().size(); ++i)
        if (c.git.remotes()[i].name == "scp")
            row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(c.git.remotes()[row].url, "ann@host.example:r.git");
    clickRowButton(tab.list(), row, "Edit URL");
    gitwait::settle(c.git);
    ASSERT_NE(tab.urlEditor("scp"), nullptr);
    tab.saveButton("scp")->click();
    gitwait::settle(c.git);
    EXPECT_FALSE(tab.isEditing("scp"));
    EXPECT_EQ(c.work.git({"config", "remote.scp.url"}).trimmed(), "ann:s3cret@host.example:r.git");
}

TEST(RemotesTab, eachRowKeepsItsOwnEditAndTheURLFieldKeepsMostOfTheRow) {
    Clone c;
    c.work.git({"remote", "add", "backup", "/srv/backup.git"});
    c.git.refreshRemotes();
    RemotesTab tab(c.git);
    present(tab);
    tab.resize(320, 400); // a narrow sidebar
    QCoreApplication::processEvents();
    const auto rowOf = [&](const QString& name) {
        for (int i = 0; i < c.git.remotes().size(); ++i)
            if (c.git.remotes()[i].name == name)
                return i;
        return -1;
    };

    clickRowButton(tab.list(), rowOf("origin"), "Edit URL");
    gitwait::settle(c.git);
    tab.urlEditor("origin")->setText("/srv/origin-moved.git");
    QCoreApplication::processEvents();
    clickRowButton(tab.list(), rowOf("backup"), "Edit URL");
    gitwait::settle(c.git); // The second editor leaves the first one open with its text.
    ASSERT_TRUE(tab.isEditing("origin"));
    ASSERT_TRUE(tab.isEditing("backup"));
    EXPECT_EQ(tab.urlEditor("origin")->text(), "/srv/origin-moved.git");
    EXPECT_EQ(tab.urlEditor("backup")->text(), "/srv/backup.git");
    tab.urlEditor("backup")->setText("/srv/backup-moved.git");

    QLineEdit* field = tab.urlEditor("origin");
    QCoreApplication::processEvents();
    const int row = field->parentWidget()->width();
    EXPECT_GT(field->width(), row / 2);
    for (QAbstractButton* button : {tab.saveButton("origin"), tab.cancelButton("origin")})
        EXPECT_LT(button->width(), row / 5) << button->text().toStdString();

    // Saving one row leaves the other's edit as it was.
    tab.saveButton("backup")->click();
    gitwait::settle(c.git);
    EXPECT_EQ(c.work.git({"config", "remote.backup.url"}).trimmed(), "/srv/backup-moved.git");
    ASSERT_TRUE(tab.isEditing("origin"));
    EXPECT_EQ(tab.urlEditor("origin")->text(), "/srv/origin-moved.git");
    tab.saveButton("origin")->click();
    gitwait::settle(c.git);
    EXPECT_EQ(c.work.git({"config", "remote.origin.url"}).trimmed(), "/srv/origin-moved.git");
    EXPECT_FALSE(tab.isEditing("origin"));
}

TEST(ScmTabs, namesAreShownAsTheyAreAndRowButtonsOnlyWhileHovered) {
    Clone c;
    c.work.git({"branch", "<b>x</b>&y"});
    c.git.refreshBranches();
    Answers answers;
    BranchesTab tab(c.git, nullptr, &answers);
    present(tab);
    const int row = rowOf(tab, "<b>x</b>&y");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(tab.list()->buttons(row).isEmpty());
    EXPECT_TRUE(tab.list()->buttonRect(row, 0).isEmpty());
    Answers& cancel = answers.with("Cancel");
    clickRowButton(tab.list(), row, "Delete");
    gitwait::settle(c.git);
    EXPECT_EQ(cancel.titles, QStringList({"Delete branch <b>x</b>&y?"}));
    // Leaving the list takes the buttons away.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tab.list()->viewport(), &leave);
    EXPECT_EQ(tab.list()->hoveredRow(), -1);
}

// A list that loses its last row, by the row's own button under the pointer or by git run
// elsewhere (with the pointer on the row or away from it), shows its empty text.
struct EmptiedCase {
    const char* name;
    SourceControlTab tab;
    std::function<void(Clone&)> oneRow;
    const char* button;  // the row's button that removes it
    QStringList outside; // git run elsewhere that removes it
};

const EmptiedCase emptiedCases[] = {
    {"tags",
     SourceControlTab::tags,
     [](Clone& c) {
         c.work.git({"tag", "v1"});
     },
     "Delete tag",
     {"tag", "-d", "v1"}},
    {"stashes",
     SourceControlTab::stashes,
     [](Clone& c) {
         c.work.write("readme.txt", "stashed\n");
         c.work.git({"stash", "push", "-q"});
     },
     "Pop (apply + drop)",
     {"stash", "drop", "-q"}},
    {"remotes", SourceControlTab::remotes, [](Clone&) {}, "Remove remote", {"remote", "remove", "origin"}},
};

class EmptiedList : public testing::TestWithParam<EmptiedCase> {};

TEST_P(EmptiedList, showsItsEmptyTextWhereverThePointerIs) {
    enum class Way { buttonUnderThePointer, outsideWhileHovered, outsideWhileAway };
    for (const Way way : {Way::buttonUnderThePointer, Way::outsideWhileHovered, Way::outsideWhileAway}) {
        SCOPED_TRACE(int(way));
        Clone c;
        GetParam().oneRow(c);
        c.git.refreshAll();
        Answers answers;
        std::unique_ptr<QWidget> tab(makeSourceControlTab(GetParam().tab, c.git, answers, nullptr));
        present(*tab);
        auto* list = tab->findChild<HoverRowList*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount(), 1);
        switch (way) {
        case Way::buttonUnderThePointer:
            clickRowButton(list, 0, GetParam().button);
            break;
        case Way::outsideWhileHovered:
        case Way::outsideWhileAway:
            if (way == Way::outsideWhileHovered) {
                QTest::mouseMove(tab.get(), QPoint(1, 1)); // the last window left the pointer there
                hover(list, 0);
                ASSERT_EQ(list->hoveredRow(), 0);
            }
            c.work.git(GetParam().outside);
            c.git.refreshAll();
            break;
        }
        gitwait::settle(c.git);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->rowCount(), 0);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(list->hoveredRow(), -1);
        bool emptyShown = false;
        for (QLabel* label : tab->findChildren<QLabel*>())
            emptyShown = emptyShown || (label->isVisible() && label->text().startsWith("No "));
        EXPECT_TRUE(emptyShown);
        tab->grab(); // paints what is left
    }
}

INSTANTIATE_TEST_SUITE_P(Tabs, EmptiedList, testing::ValuesIn(emptiedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
