// A repository's own configuration can name programs (an fsmonitor hook, an external diff,
// a text conversion, a signature checker). Through the real main window: opening such a
// folder, a file in it and a snippet link runs none of them, and neither do the panel, its
// history, a commit's detail or a file's diff sheet.
#include "App/AppDelegate.h"
#include "Eventually.h"
#include "ScmFixture.h"
#include "Views/MainWindow.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/SourceControl/CommitDetailView.h"
#include "Views/SourceControl/CommitRow.h"
#include "Views/SourceControl/DiffSheetView.h"
#include "Views/SourceControl/DiffViewer.h"
#include "Views/SourceControl/TabStripButton.h"
#include "Views/WorkbenchView.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace scm;

namespace {

// A script that leaves a marker named after it in `markers`, then does `rest`.
QString markerScript(const QString& markers, const QString& name, const QString& rest) {
    const QString path = markers + "/" + name + ".sh";
    kelvotest::writeFile(path, ("#!/bin/sh\ntouch '" + markers + "/" + name + "'\n" + rest + "\n").toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

QStringList markersIn(const QString& markers) {
    return QDir(markers).entryList({"*"}, QDir::Files).filter(QRegularExpression("^[a-z]+$"));
}

// A repository with a signed commit on top, a staged and an unstaged change, and a local
// configuration whose four programs each leave a marker.
struct ArmedRepo {
    Repo repo{"armed"};
    QString markers = newFolder("markers");
    ArmedRepo() {
        repo.write(".gitattributes", "*.txt diff=conv\n");
        repo.write("a.txt", "one\n");
        repo.write("b.txt", "two\n");
        repo.commitAll("base");
        repo.write("a.txt", "one\nsigned change\n");
        repo.commitAll("signed commit");
        // Give HEAD a signature header, so that checking signatures has something to check.
        QByteArray commit = repo.git({"cat-file", "commit", "HEAD"});
        const qsizetype committerEnd = commit.indexOf('\n', commit.indexOf("committer "));
        commit.insert(committerEnd + 1,
                      "gpgsig -----BEGIN PGP SIGNATURE-----\n \n iQEz\n -----END PGP SIGNATURE-----\n");
        QByteArray sha;
        EXPECT_EQ(kelvotest::runProgram("git", {"hash-object", "-t", "commit", "-w", "--stdin"}, repo.path(),
                                        &sha, commit),
                  0);
        repo.git({"update-ref", "refs/heads/main", QString::fromLatin1(sha.trimmed())});
        repo.write("a.txt", "one\nsigned change\nunstaged\n");
        repo.write("b.txt", "two\nstaged\n");
        repo.git({"add", "b.txt"});

        repo.git({"config", "core.fsmonitor", markerScript(markers, "fsmonitor", "exit 1")});
        repo.git({"config", "diff.external", markerScript(markers, "external", "exit 0")});
        repo.git({"config", "diff.conv.textconv", markerScript(markers, "textconv", "cat \"$1\"")});
        repo.git({"config", "gpg.program", markerScript(markers, "gpg", "exit 1")});
        repo.git({"config", "log.showSignature", "true"});
    }
};

} // namespace

TEST(RepositoryPrograms, openingAFolderAndUsingThePanelRunNothingTheRepositoryNames) {
    ArmedRepo armed;
    const QString& markers = armed.markers;
    ASSERT_EQ(markersIn(markers), QStringList());

    kelvotest::TestState t;
    MainWindow window(t.state, {});
    window.resize(1200, 800);
    window.show();
    AppDelegate delegate(t.state);
    delegate.setThemeAppearanceHook([] {});
    delegate.open(
        {armed.repo.path(), armed.repo.path() + "/a.txt", "kelvoedit://open?code=cHJpbnQoMSkK&lang=py"});
    ASSERT_EQ(t.state.currentProject(), QUrl::fromLocalFile(armed.repo.path()));
    QTest::qWait(300);
    processEvents();
    EXPECT_EQ(markersIn(markers), QStringList()) << "after opening";
    EXPECT_EQ(t.state.git().repoURL(), std::nullopt);

    // The panel opens the repository, and its lists are right.
    auto* sidebar = qobject_cast<SidebarView*>(window.workbench()->sidebar());
    ASSERT_NE(sidebar, nullptr);
    QTest::mouseClick(sidebar->tabButton(SidebarTab::sourceControl), Qt::LeftButton);
    gitwait::settle(t.state.git());
    auto* panel = qobject_cast<SourceControlView*>(sidebar->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(t.state.git().repoURL(), armed.repo.path());
    auto* changes = qobject_cast<ChangesTab*>(panel->tabContent());
    ASSERT_NE(changes, nullptr);
    // Its configuration names programs: no git runs there until the user trusts it.
    EXPECT_EQ(rowOf(*changes, "a.txt", false), -1);
    EXPECT_EQ(markersIn(markers), QStringList()) << "before the answer";
    auto* trust = panel->findChild<QPushButton*>("trustRepository");
    ASSERT_NE(trust, nullptr);
    ASSERT_TRUE(trust->isVisible());
    QTest::mouseClick(trust, Qt::LeftButton);
    gitwait::settle(t.state.git());
    // Trusted, git runs as from a terminal, with no program a command does not need.
    EXPECT_NE(rowOf(*changes, "a.txt", false), -1);
    EXPECT_EQ(rowOf(*changes, "a.txt", true), -1);
    EXPECT_NE(rowOf(*changes, "b.txt", true), -1);
    EXPECT_EQ(markersIn(markers), QStringList()) << "after the panel";

    // History and a commit's detail.
    QTest::mouseClick(panel->tabButton(SourceControlTab::history), Qt::LeftButton);
    gitwait::settle(t.state.git());
    auto* history = qobject_cast<HistoryTab*>(panel->tabContent());
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->model()->rowCount(), 2);
    EXPECT_EQ(history->model()->commits().first().summary, "signed commit");
    QListView& list = *history->commitList();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(history->model()->index(0)).center());
    ASSERT_NE(panel->commitSheet(), nullptr);
    ASSERT_EVENTUALLY(panel->commitSheet()->viewer()->diffText().contains("+signed change"));
    EXPECT_EQ(markersIn(markers), QStringList()) << "after history and the commit";
    panel->commitSheet()->reject();

    // A file's diff sheet, working and staged.
    QTest::mouseClick(panel->tabButton(SourceControlTab::changes), Qt::LeftButton);
    gitwait::settle(t.state.git());
    changes = qobject_cast<ChangesTab*>(panel->tabContent());
    ASSERT_NE(changes, nullptr);
    clickRow(*changes, "a.txt", false);
    ASSERT_NE(panel->diffSheet(), nullptr);
    DiffSheetView& sheet = *panel->diffSheet();
    ASSERT_EVENTUALLY(sheet.viewer()->diffText().contains("+unstaged"));
    sheet.setStagedView(true);
    ASSERT_EVENTUALLY(sheet.viewer()->isReady());
    sheet.reject();
    clickRow(*changes, "b.txt", true);
    ASSERT_NE(panel->diffSheet(), nullptr);
    panel->diffSheet()->setStagedView(true);
    ASSERT_EVENTUALLY(panel->diffSheet()->viewer()->diffText().contains("+staged"));
    EXPECT_EQ(markersIn(markers), QStringList()) << "after the diff sheets";
    EXPECT_EQ(t.state.git().lastError(), std::nullopt);
    panel->diffSheet()->reject();

    // The configuration is armed: plain git runs every one of the four programs.
    QByteArray out;
    kelvotest::runProgram("git", {"status"}, armed.repo.path(), &out);
    kelvotest::runProgram("git", {"diff"}, armed.repo.path(), &out);
    kelvotest::runProgram("git", {"diff", "--no-ext-diff"}, armed.repo.path(), &out);
    kelvotest::runProgram("git", {"log", "-1"}, armed.repo.path(), &out);
    EXPECT_EQ(markersIn(markers), (QStringList{"external", "fsmonitor", "gpg", "textconv"}));
}
