// Every question of the panel belongs to the repository it was asked about: another folder
// opened while it is open (a second start, as a file manager does) closes it unanswered, and
// an answer given after the switch acts in neither repository.
#include "Eventually.h"
#include "ScmFixture.h"
#include "Views/SourceControl/BranchesTab.h"
#include "Views/SourceControl/ConfirmationDialog.h"
#include "Views/SourceControl/DiffSheetView.h"
#include "Views/SourceControl/DiffViewer.h"
#include "Views/SourceControl/HoverRowList.h"
#include "Views/SourceControl/StashesTab.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace scm;

namespace {

// A repository with `c.txt` committed and then changed, a branch "topic" and one stash.
struct Project {
    Repo repo;
    explicit Project(const QString& name) : repo(name) {
        repo.write("c.txt", "committed\n");
        repo.commitAll("first");
        repo.git({"branch", "topic"});
        repo.write("s.txt", "stashed\n");
        repo.git({"add", "s.txt"});
        repo.git({"stash", "push", "-q", "-m", "kept"});
        repo.write("c.txt", "changed in " + name.toUtf8() + "\n");
    }
    bool untouched(const QString& name) const {
        return repo.read("c.txt") == "changed in " + name.toUtf8() + "\n" &&
               repo.text({"stash", "list"}).count('\n') == 0 && !repo.text({"stash", "list"}).isEmpty() &&
               repo.gitExit({"rev-parse", "-q", "--verify", "refs/heads/topic"}) == 0;
    }
};

// Another folder opened while the panel is shown: its repository becomes the open one.
void switchTo(Panel& p, const QString& folder) {
    p.t.state.setCurrentProject(QUrl::fromLocalFile(folder));
    gitwait::until([&] { return p.git().repoURL() == folder && p.git().isIdle(); });
}

void clickRowButton(HoverRowList* list, int row, const QString& tooltip) {
    const QPoint centre = list->visualRect(list->model()->index(row, 0)).center();
    // From elsewhere first: a window shown before may have left the pointer just there.
    QTest::mouseMove(list->viewport(), centre + QPoint(0, 200));
    QTest::mouseMove(list->viewport(), centre);
    QCoreApplication::processEvents();
    ASSERT_EQ(list->hoveredRow(), row);
    int index = -1;
    for (int i = 0; i < list->buttons(row).size(); ++i) {
        if (list->buttons(row)[i].tooltip == tooltip)
            index = i;
    }
    ASSERT_GE(index, 0) << tooltip.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(row, index).center());
    processEvents();
}

struct QuestionCase {
    const char* name;
    const char* button; // the answer given after the switch
    std::function<void(Panel&)> ask;
};

const QuestionCase questionCases[] = {
    {"discard", "", [](Panel& p) { clickRow(*p.changes(), "c.txt", false, FileStatusRow::Action::discard); }},
    {"dropStash", "Drop",
     [](Panel& p) {
         p.view->selectTab(SourceControlTab::stashes);
         auto* tab = qobject_cast<StashesTab*>(p.view->tabContent());
         ASSERT_NE(tab, nullptr);
         ASSERT_EQ(tab->list()->rowCount(), 1);
         clickRowButton(tab->list(), 0, "Drop");
     }},
    {"deleteBranch", "Force delete (-D)",
     [](Panel& p) {
         p.view->selectTab(SourceControlTab::branches);
         auto* tab = qobject_cast<BranchesTab*>(p.view->tabContent());
         ASSERT_NE(tab, nullptr);
         int row = -1;
         for (int i = 0; i < tab->entries().size(); ++i) {
             if (tab->entries()[i].branch.name == "topic")
                 row = i;
         }
         ASSERT_GE(row, 0);
         clickRowButton(tab->list(), row, "Delete");
     }},
};

class AnsweredAfterASwitch : public testing::TestWithParam<QuestionCase> {};

TEST_P(AnsweredAfterASwitch, actsInNeitherRepository) {
    Project a("a");
    Project b("b");
    Panel p(a.repo.path());
    ASSERT_EQ(p.git().repoURL(), a.repo.path());
    p.dialogs.answers = {true};
    p.dialogs.buttonAnswer = GetParam().button;
    bool asked = false;
    int closedAtTheSecondStart = 0;
    p.dialogs.whileAsked = [&] {
        asked = true;
        // Closed as the other folder is asked for, before its repository is open.
        p.t.state.setCurrentProject(QUrl::fromLocalFile(b.repo.path()));
        closedAtTheSecondStart = p.dialogs.closedQuestions;
        switchTo(p, b.repo.path());
    };
    GetParam().ask(p);
    ASSERT_TRUE(asked);
    settlePanelGit();
    EXPECT_EQ(p.git().repoURL(), b.repo.path());
    EXPECT_GE(closedAtTheSecondStart, 1);
    EXPECT_GE(p.dialogs.closedQuestions, 1);
    EXPECT_TRUE(a.untouched("a"));
    EXPECT_TRUE(b.untouched("b"));
    EXPECT_EQ(p.git().lastError(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Questions, AnsweredAfterASwitch, testing::ValuesIn(questionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The question on screen goes when another folder opens; it is answered as by Cancel.
TEST(RepositoryQuestion, aRealQuestionClosesWhenAnotherFolderOpens) {
    Project a("a");
    Project b("b");
    struct RealQuestions : FakeDialogs {
        int ask(const ConfirmationRequest& request, QWidget* parent) override {
            return SourceControlDialogs::ask(request, parent);
        }
        void closeQuestions() override { SourceControlDialogs::closeQuestions(); }
    };
    kelvotest::TestState t;
    t.state.setCurrentProject(QUrl::fromLocalFile(a.repo.path()));
    RealQuestions dialogs;
    SourceControlView view(t.state, nullptr, &dialogs);
    panelGit() = &t.state.git();
    view.resize(360, 640);
    view.show();
    gitwait::settle(t.state.git());
    view.selectTab(SourceControlTab::stashes);
    auto* tab = qobject_cast<StashesTab*>(view.tabContent());
    ASSERT_NE(tab, nullptr);
    // Once the question is on screen, the second start opens the other folder.
    bool sawQuestion = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!qobject_cast<ConfirmationDialog*>(QApplication::activeModalWidget()))
            return;
        watch.stop();
        sawQuestion = true;
        t.state.setCurrentProject(QUrl::fromLocalFile(b.repo.path()));
    });
    watch.start(10);
    // Should it stay open once the other repository is in, the user answers Drop there.
    bool answeredLate = false;
    QTimer late;
    QObject::connect(&late, &QTimer::timeout, [&] {
        if (t.state.git().repoURL() != b.repo.path() || !t.state.git().isIdle())
            return;
        late.stop();
        if (auto* open = qobject_cast<ConfirmationDialog*>(QApplication::activeModalWidget())) {
            answeredLate = true;
            open->buttons().first()->click();
        }
    });
    late.start(10);
    clickRowButton(tab->list(), 0, "Drop");
    EXPECT_TRUE(sawQuestion);
    EXPECT_FALSE(answeredLate) << "the question stayed open after the switch";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    gitwait::settle(t.state.git());
    EXPECT_EQ(t.state.git().repoURL(), b.repo.path());
    EXPECT_TRUE(a.untouched("a"));
    EXPECT_TRUE(b.untouched("b"));
    panelGit() = nullptr;
}

// A diff sheet of the first repository stages nothing in the next one, even where the same
// file holds the same change there.
TEST(RepositoryQuestion, theDiffSheetsHunkButtonsStopWithItsRepository) {
    Repo a("a");
    Repo b("b");
    for (const Repo* repo : {&a, &b}) {
        repo->write("c.txt", "committed\n");
        repo->commitAll("first");
        repo->write("c.txt", "changed\n");
    }
    Panel p(a.path());
    DiffSheetView sheet("c.txt", false, p.git(), {});
    sheet.show();
    ASSERT_EVENTUALLY(sheet.viewer()->isComplete() && !sheet.viewer()->diffText().isEmpty());
    const auto shownActions = [&] {
        QList<QToolButton*> shown;
        for (QToolButton* button : sheet.findChildren<QToolButton*>("hunkAction")) {
            if (button->isVisibleTo(&sheet))
                shown << button;
        }
        return shown;
    };
    ASSERT_EQ(shownActions().size(), 1);
    switchTo(p, b.path());
    processEvents();
    // Nothing left to press; a press that got through would stage B's file.
    const QList<QToolButton*> left = shownActions();
    EXPECT_TRUE(left.isEmpty());
    for (QToolButton* button : left)
        button->click();
    for (int round = 0; round < 3; ++round)
        processEvents();
    EXPECT_EQ(b.text({"diff", "--cached", "--name-only"}), "");
    EXPECT_EQ(a.text({"diff", "--cached", "--name-only"}), "");
}

} // namespace
