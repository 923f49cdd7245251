// The panel's frame: which repository it opens and when, the header, the empty state,
// the tab strip with its badges, the bottom bar and the push it starts.
#include "Eventually.h"
#include "ScmFixture.h"
#include "Style/Fonts.h"
#include "Views/SourceControl/ElidedLabel.h"
#include "Views/SourceControl/ErrorLine.h"
#include "Views/SourceControl/TabStripButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

using namespace scm;

namespace {

bool showsTabs(const SourceControlView& view) {
    return view.repositoryView()->isVisible() && !view.emptyState()->isVisible();
}

QString badge(const SourceControlView& view, SourceControlTab tab) {
    return view.tabButton(tab)->badgeText();
}

} // namespace

TEST(SourceControlFrame, opensTheProjectsRepositoryOrShowsTheEmptyState) {
    Repo repo("project");
    repo.write("sub/a.txt", "a\n");
    repo.commitAll("first");
    {
        Panel p(repo.path() + "/sub"); // a folder inside the repository
        EXPECT_EQ(p.git().repoURL(), repo.path());
        EXPECT_TRUE(showsTabs(*p.view));
        EXPECT_EQ(p.view->tab(), SourceControlTab::changes);
        EXPECT_NE(p.changes(), nullptr);
    }
    const QString plain = newFolder("plain");
    Panel p(plain);
    EXPECT_EQ(p.git().repoURL(), std::nullopt);
    EXPECT_TRUE(p.view->emptyState()->isVisible());
    EXPECT_FALSE(p.view->repositoryView()->isVisible());
    EXPECT_TRUE(p.view->initializeButton()->isVisible());
    EXPECT_FALSE(p.view->emptyHint()->isVisible());
    EXPECT_EQ(p.view->cloneHint()->text(), "Ctrl+Shift+K to clone");

    // Initialize makes a repository on "main" and shows the tabs.
    QTest::mouseClick(p.view->initializeButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_EQ(p.git().repoURL(), plain);
    EXPECT_TRUE(showsTabs(*p.view));
    EXPECT_EQ(p.view->branchLabel()->text(), "main");
    EXPECT_NE(p.changes(), nullptr);

    // Leaving the project keeps the repository; the empty state's hint follows the project.
    p.t.state.setCurrentProject(std::nullopt);
    settlePanelGit();
    EXPECT_EQ(p.git().repoURL(), plain);
}

TEST(SourceControlFrame, withoutProjectTheDocumentsFolderDecidesAndNothingElseCloses) {
    Repo repo("docs");
    repo.write("notes/n.txt", "n\n");
    repo.commitAll("first");
    Panel p(std::nullopt, false);
    p.t.state.openFile(QUrl::fromLocalFile(repo.path() + "/notes/n.txt"));
    settlePanelGit();
    EXPECT_EQ(p.git().repoURL(), std::nullopt); // a change of document alone opens nothing

    p.view->show();
    settlePanelGit();
    EXPECT_EQ(p.git().repoURL(), repo.path());

    // An untitled document leaves the open repository open when the panel comes back.
    p.t.untitled("scratch");
    p.view->hide();
    p.view->show();
    settlePanelGit();
    EXPECT_EQ(p.git().repoURL(), repo.path());

    // A project changed while hidden is opened only once the panel is shown.
    const QString plain = newFolder("elsewhere");
    p.view->hide();
    p.t.state.setCurrentProject(QUrl::fromLocalFile(plain));
    settlePanelGit();
    EXPECT_EQ(p.git().repoURL(), repo.path());
    p.view->show();
    settlePanelGit();
    EXPECT_EQ(p.git().repoURL(), std::nullopt);
    EXPECT_TRUE(p.view->emptyState()->isVisible());

    // While shown, a project change opens at once.
    p.t.state.setCurrentProject(QUrl::fromLocalFile(repo.path()));
    settlePanelGit();
    EXPECT_EQ(p.git().repoURL(), repo.path());
}

TEST(SourceControlFrame, emptyStateWithoutProjectAndAFailedInitialize) {
    Panel p;
    EXPECT_TRUE(p.view->emptyState()->isVisible());
    EXPECT_TRUE(p.view->emptyHint()->isVisible());
    EXPECT_EQ(p.view->emptyHint()->text(), "Open a folder, or clone one below.");
    EXPECT_FALSE(p.view->initializeButton()->isVisible());

    // The panel's own clone sheet, apart from the menu's.
    QTest::mouseClick(p.view->cloneButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_TRUE(p.view->showCloneDialog());
    ASSERT_NE(p.view->cloneSheet(), nullptr);
    EXPECT_FALSE(p.t.state.showCloneDialog());
    auto* cancel = p.view->cloneSheet()->findChild<QPushButton*>("cloneCancel");
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    settlePanelGit();
    EXPECT_FALSE(p.view->showCloneDialog());
    EXPECT_EQ(p.view->cloneSheet(), nullptr);

    // A project folder that cannot be created: the failure shows in the empty state.
    const QString blocker = newFolder("blocker") + "/file";
    kelvotest::writeFile(blocker, "x");
    p.t.state.setCurrentProject(QUrl::fromLocalFile(blocker + "/project"));
    settlePanelGit();
    QTest::mouseClick(p.view->initializeButton(), Qt::LeftButton);
    processEvents();
    ASSERT_TRUE(p.git().lastError().has_value());
    EXPECT_TRUE(p.view->emptyStateErrorLine()->isVisible());
    EXPECT_EQ(p.view->emptyStateErrorLine()->message()->text(), *p.git().lastError());
}

TEST(SourceControlFrame, headerTexts) {
    Repo repo("header");
    repo.write("a.txt", "1\n");
    repo.commitAll("one");
    const QString first = repo.text({"rev-parse", "HEAD"});
    repo.write("a.txt", "2\n");
    repo.commitAll("two");
    repo.write("a.txt", "3\n");
    repo.commitAll("three");
    repo.write("a.txt", "4\n");
    repo.commitAll("four");
    // An upstream three commits ahead of main: ↑0 ↓3.
    repo.git({"remote", "add", "origin", "/srv/nowhere"});
    repo.git({"update-ref", "refs/remotes/origin/main", "HEAD"});
    repo.git({"config", "branch.main.remote", "origin"});
    repo.git({"config", "branch.main.merge", "refs/heads/main"});
    repo.git({"reset", "-q", "--hard", first});

    Panel p(repo.path());
    EXPECT_EQ(p.view->branchLabel()->text(), "main");
    // At the sidebar's width a short name is shown whole, also after a shorter one.
    p.view->resize(260, 600);
    gitwait::steps(p.git()).open(newFolder("none"));
    ASSERT_EVENTUALLY_EQ(p.view->branchLabel()->shownText(), "\u2014");
    gitwait::steps(p.git()).open(repo.path());
    ASSERT_EVENTUALLY_EQ(p.view->branchLabel()->shownText(), "main");
    EXPECT_EQ(p.view->aheadBehindLabel()->text(), "\u21910 \u21933");
    EXPECT_TRUE(p.view->aheadBehindLabel()->isVisible());
    EXPECT_FALSE(p.view->conflictMark()->isVisible());
    EXPECT_FALSE(p.view->busyIndicator()->isVisible());

    // Detached HEAD reads "HEAD"; no upstream, so no counts.
    repo.git({"checkout", "-q", "--detach", "HEAD"});
    QTest::mouseClick(p.view->refreshButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_EQ(p.view->branchLabel()->text(), "HEAD");
    EXPECT_FALSE(p.view->aheadBehindLabel()->isVisible());

    // A new panel without a repository: "—".
    gitwait::steps(p.git()).open(newFolder("none"));
    EXPECT_EQ(p.view->branchLabel()->text(), "\u2014");
}

TEST(SourceControlFrame, badgesCountWhatEachTabLists) {
    Repo repo("badges");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    repo.git({"branch", "feature"});
    repo.git({"update-ref", "refs/remotes/origin/main", "HEAD"});
    repo.git({"tag", "v1"});
    repo.git({"remote", "add", "origin", "/srv/nowhere"});

    Panel p(repo.path());
    EXPECT_EQ(badge(*p.view, SourceControlTab::changes), ""); // clean: no badge
    EXPECT_EQ(badge(*p.view, SourceControlTab::history), "");
    EXPECT_EQ(badge(*p.view, SourceControlTab::branches), "2"); // not the remote-tracking one
    EXPECT_EQ(badge(*p.view, SourceControlTab::stashes), "");
    EXPECT_EQ(badge(*p.view, SourceControlTab::tags), "1");
    EXPECT_EQ(badge(*p.view, SourceControlTab::remotes), "1");

    repo.write("a.txt", "changed\n");
    repo.write("b.txt", "new\n");
    QTest::mouseClick(p.view->refreshButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_EQ(badge(*p.view, SourceControlTab::changes), "2");
    EXPECT_EQ(badge(*p.view, SourceControlTab::history), "");
}

TEST(SourceControlFrame, tabsAreBuiltAnewAndTheMessageStaysWithThePanel) {
    Repo repo("tabs");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    Panel p(repo.path());
    ASSERT_NE(p.changes(), nullptr);
    QTest::keyClicks(p.changes()->messageField(), "Half a thought");
    settlePanelGit();
    EXPECT_EQ(p.view->commitMessage(), "Half a thought");

    for (SourceControlTab tab : SourceControlTabs::all()) {
        QTest::mouseClick(p.view->tabButton(tab), Qt::LeftButton);
        settlePanelGit();
        EXPECT_EQ(p.view->tab(), tab);
        EXPECT_TRUE(p.view->tabButton(tab)->isSelected());
        ASSERT_NE(p.view->tabContent(), nullptr);
        EXPECT_TRUE(p.view->tabContent()->isVisible());
    }
    QTest::mouseClick(p.view->tabButton(SourceControlTab::changes), Qt::LeftButton);
    settlePanelGit();
    ASSERT_NE(p.changes(), nullptr);
    EXPECT_EQ(p.changes()->messageField()->toPlainText(), "Half a thought");
    EXPECT_FALSE(p.changes()->amendBox()->isChecked());

    // A new panel starts empty on the Changes tab.
    Panel again(repo.path());
    EXPECT_EQ(again.view->commitMessage(), "");
    EXPECT_EQ(again.changes()->messageField()->toPlainText(), "");
}

TEST(SourceControlFrame, pushSetsTheUpstreamOnTheOnlyRemoteWhateverItsName) {
    Repo bare("upstream-remote", true);
    Repo repo("pushing");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    repo.git({"remote", "add", "upstream", bare.path()});

    Panel p(repo.path());
    QTest::mouseClick(p.view->pushButton(), Qt::LeftButton);
    // While git runs the three buttons wait; the refresh button and the tabs do not.
    EXPECT_TRUE(p.git().isBusy());
    EXPECT_TRUE(p.view->busyIndicator()->isVisible());
    for (QPushButton* b : {p.view->fetchButton(), p.view->pullButton(), p.view->pushButton()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(p.view->refreshButton()->isEnabled());
    ASSERT_EVENTUALLY_WITHIN(30000, !p.git().isBusy());
    EXPECT_EQ(p.git().lastError(), std::nullopt);
    EXPECT_EQ(repo.text({"rev-parse", "--abbrev-ref", "main@{upstream}"}), "upstream/main");
    EXPECT_EQ(bare.text({"rev-parse", "main"}), repo.text({"rev-parse", "HEAD"}));
    EXPECT_TRUE(p.view->pushButton()->isEnabled());

    // A remote name git could read as an option never reaches git.
    std::optional<GitOpResult> refused;
    p.git().push(QStringLiteral("main"), QStringLiteral("--mirror"),
                 [&](const GitOpResult& r) { refused = r; });
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->isFailure());

    // Detached HEAD: Push waits for a branch, and says so.
    repo.git({"checkout", "-q", "--detach", "HEAD"});
    QTest::mouseClick(p.view->refreshButton(), Qt::LeftButton);
    processEvents(); // the refusal above is published on the main thread
    ASSERT_EVENTUALLY(!p.view->pushButton()->isEnabled());
    EXPECT_EQ(p.view->pushButton()->toolTip(), "Check out a branch to push.");
    EXPECT_TRUE(p.view->fetchButton()->isEnabled());

    // git's own refusal (a push the remote would lose a commit by) reaches the error line,
    // whole in the tooltip.
    repo.git({"checkout", "-q", "main"});
    repo.git({"commit", "-q", "--amend", "-m", "rewritten"});
    QTest::mouseClick(p.view->refreshButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY(p.view->pushButton()->isEnabled());
    p.git().setLastError(std::nullopt);
    QTest::mouseClick(p.view->pushButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_WITHIN(30000, p.git().lastError().has_value());
    EXPECT_TRUE(p.view->errorLine()->isVisible());
    // The line is the one of git's that names the refusal; the tooltip holds all of them.
    const QString shown = p.view->errorLine()->message()->text();
    EXPECT_TRUE(shown.startsWith("error:") || shown.startsWith("fatal:")) << shown.toStdString();
    EXPECT_TRUE(p.git().lastError()->split('\n').contains(shown));
    EXPECT_EQ(p.view->errorLine()->message()->toolTip(), plainToolTip(*p.git().lastError()));
    QTest::mouseClick(p.view->errorLine()->dismissButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_EQ(p.git().lastError(), std::nullopt);
    EXPECT_FALSE(p.view->errorLine()->isVisible());
}

TEST(SourceControlFrame, longErrorsAreCutOnScreenAndWholeInTheTooltip) {
    Repo repo("errors");
    Panel p(repo.path());
    const QString message = QString("fatal: <b>line</b> ") + QString(400, u'x') + "\nsecond line";
    p.git().setLastError(message);
    ErrorLine& line = *p.view->errorLine();
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.message()->text(), QString("fatal: <b>line</b> ") + QString(400, u'x'));
    EXPECT_TRUE(line.message()->shownText().endsWith(u'…'));
    EXPECT_FALSE(line.message()->shownText().contains(u'\n'));
    EXPECT_TRUE(line.message()->toolTip().contains("&lt;b&gt;line&lt;/b&gt;")); // shown as text
    p.git().setLastError(QString());
    EXPECT_FALSE(line.isVisible());
}

// A pull stopped by a conflict starts with progress ("From <url>"); the line names the cause.
TEST(SourceControlFrame, mendTheErrorLineShowsWhatWentWrongNotGitsFirstLine) {
    Repo bare("conflict-origin", true);
    Repo theirs("conflict-theirs");
    theirs.write("f.txt", "base\n");
    theirs.commitAll("base");
    theirs.git({"remote", "add", "origin", bare.path()});
    theirs.git({"push", "-q", "-u", "origin", "main"});
    Repo mine = Repo::at(newFolder("conflict-mine") + "/m");
    Repo(mine.path() + "/..").git({"clone", "-q", bare.path(), mine.path()});
    theirs.write("f.txt", "theirs\n");
    theirs.commitAll("Their edit");
    theirs.git({"push", "-q"});
    mine.write("f.txt", "mine\n");
    mine.commitAll("Local edit");

    Panel p(mine.path());
    QTest::mouseClick(p.view->pullButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_WITHIN(30000, !p.git().isBusy() && p.git().lastError().has_value());
    const QString shown = p.view->errorLine()->message()->text();
    EXPECT_TRUE(shown.contains("could not apply", Qt::CaseInsensitive)) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Local edit")) << shown.toStdString();
    EXPECT_TRUE(p.view->errorLine()->message()->toolTip().contains("From "));
    mine.git({"rebase", "--abort"});
}

// The busy indicator comes with Stop, which ends a fetch that never comes back.
TEST(SourceControlFrame, mendStopEndsAFetchThatNeverComesBack) {
    QTcpServer silent;
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held.append(socket);
    });
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Repo repo("stoppable");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    repo.git(
        {"remote", "add", "origin", QStringLiteral("http://127.0.0.1:%1/r.git").arg(silent.serverPort())});

    Panel p(repo.path());
    EXPECT_FALSE(p.view->stopButton()->isVisible());
    QTest::mouseClick(p.view->fetchButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_WITHIN(30000, !held.isEmpty());
    EXPECT_TRUE(p.view->stopButton()->isVisible());
    EXPECT_FALSE(p.view->fetchButton()->isEnabled());
    QTest::mouseClick(p.view->stopButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_WITHIN(30000, !p.git().isBusy());
    EXPECT_FALSE(p.view->stopButton()->isVisible());
    EXPECT_TRUE(p.view->fetchButton()->isEnabled());
    processEvents();
    EXPECT_FALSE(p.view->errorLine()->isVisible());
}

// Opening another repository closes the sheets of the one before, whose actions would reach
// the new one, and shows none of its busy state or error.
TEST(SourceControlFrame, mendAnotherRepositoryStartsWithoutTheSheetsOrErrorOfTheOneBefore) {
    Repo first("sheets-first");
    first.write("a.txt", "a\n");
    first.commitAll("first");
    first.write("a.txt", "changed\n");
    Repo second("sheets-second");
    Panel p(first.path());
    p.view->openDiff("a.txt");
    settlePanelGit();
    p.git().setLastError(QStringLiteral("about the first repository"));
    ASSERT_NE(p.view->diffSheet(), nullptr);
    p.t.state.setCurrentProject(QUrl::fromLocalFile(second.path()));
    settlePanelGit();
    EXPECT_EQ(p.git().repoURL(), second.path());
    EXPECT_EQ(p.view->diffSheet(), nullptr);
    EXPECT_EQ(p.view->diffPath(), std::nullopt);
    EXPECT_FALSE(p.view->errorLine()->isVisible());
}

TEST(SourceControlFrame, elidedLabelAtItsPreferredWidthShowsTheWholeText) {
    for (const QFont& font : {Fonts::system(12, QFont::DemiBold), Fonts::system(10), Fonts::monospaced(11)}) {
        for (const QString text : {"main", "feature/very-long-branch-name", "\u00FCn\u00EF", "HEAD"}) {
            ElidedLabel label(Qt::ElideMiddle);
            label.setFont(font);
            label.setText(text);
            label.resize(label.sizeHint());
            EXPECT_EQ(label.shownText(), text) << text.toStdString();
        }
    }
}

// In a narrow sidebar the tabs wrap onto more rows: every tab stays whole, on screen and
// clickable, and the strip grows to hold its rows.
TEST(SourceControlFrame, theTabStripWrapsSoEveryTabStaysReachable) {
    Repo repo("narrow");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    Panel p(repo.path());
    for (const int width : {900, 250}) {
        p.view->resize(width, 640);
        QCoreApplication::processEvents();
        const QWidget* strip = p.view->tabButton(SourceControlTab::changes)->parentWidget();
        QList<QRect> placed;
        for (SourceControlTab tab : SourceControlTabs::all()) {
            const QAbstractButton* button = p.view->tabButton(tab);
            const QRect rect = button->geometry();
            EXPECT_TRUE(button->isVisible()) << width;
            EXPECT_GE(rect.left(), 0) << width;
            EXPECT_LE(rect.right(), strip->width()) << width;
            EXPECT_LE(rect.bottom(), strip->height()) << width;
            for (const QRect& other : std::as_const(placed))
                EXPECT_FALSE(rect.intersects(other)) << width;
            placed.append(rect);
        }
        const bool oneRow = std::all_of(placed.begin(), placed.end(),
                                        [&](const QRect& r) { return r.top() == placed.first().top(); });
        EXPECT_EQ(oneRow, width == 900);
        QTest::mouseClick(p.view->tabButton(SourceControlTab::remotes), Qt::LeftButton);
        settlePanelGit();
        EXPECT_EQ(p.view->tab(), SourceControlTab::remotes);
        QTest::mouseClick(p.view->tabButton(SourceControlTab::changes), Qt::LeftButton);
        settlePanelGit();
    }
}

// New counts never move the tabs: a click aimed at one lands on it however the badges change.
TEST(SourceControlFrame, theTabStripKeepsItsLayoutWhenCountsChange) {
    Repo repo("counts");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    Panel p(repo.path());
    const auto layout = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QList<QRect> rects;
        for (SourceControlTab tab : SourceControlTabs::all())
            rects << p.view->tabButton(tab)->geometry();
        return rects;
    };
    for (const int width : {260, 360, 520}) {
        SCOPED_TRACE(width);
        p.view->resize(width, 640);
        const QList<QRect> before = layout();
        for (const int files : {1, 9, 12, 150}) {
            for (int i = 0; i < files; ++i)
                repo.write(QStringLiteral("new%1.txt").arg(i), "x\n");
            repo.git({"tag", QStringLiteral("t%1").arg(files)});
            gitwait::refreshAll(p.git());
            EXPECT_EQ(badge(*p.view, SourceControlTab::changes), QString::number(files));
            EXPECT_EQ(layout(), before) << files << " files";
        }
        repo.git({"clean", "-fq"});
        for (const int files : {1, 9, 12, 150})
            repo.git({"tag", "-d", QStringLiteral("t%1").arg(files)});
        gitwait::refreshAll(p.git());
        EXPECT_EQ(badge(*p.view, SourceControlTab::changes), "");
        EXPECT_EQ(layout(), before) << "no counts";
    }
}
