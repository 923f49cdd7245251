// A clone made through the main window's dialog becomes the project: the file tree, the
// source-control panel and the status bar's branch all show it, and stay on it.
#include "Eventually.h"
#include "Features/SourceControl/GitService.h"
#include "TestRepo.h"
#include "TestState.h"
#include "Views/MainWindow.h"
#include "Views/Sidebar/FileTreeModel.h"
#include "Views/Sidebar/FileTreeView.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/SourceControl/CloneDialog.h"
#include "Views/StatusBar/StatusBarItem.h"
#include "Views/StatusBar/StatusBarView.h"
#include "Views/WorkbenchView.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::Repo;
using kelvotest::TestState;

// Builds a bare remote whose only branch is trunk, opens an unrelated project first, then clones
// through the dialog. A branch other than the old project's is what shows that each view moved to
// the clone.
TEST(CloneOpensProject, mendTheClonedFolderBecomesTheProjectEverywhere) {
    Repo source("source");
    source.write("README.md", "cloned\n");
    source.commitAll("first");
    // The commit is made before the checkout, so trunk starts from it and is the only branch
    // pushed to the remote.
    source.git({"checkout", "-q", "-b", "trunk"});
    Repo remote("remote.git", true);
    source.git({"push", "-q", remote.path(), "trunk"});
    // A clone checks out the branch the remote's HEAD names; without this the bare repository's
    // HEAD would name a branch it does not have.
    remote.git({"symbolic-ref", "HEAD", "refs/heads/trunk"});

    // A second repository, opened before cloning, gives every view something to move away from.
    Repo old("old");
    old.write("old.txt", "old\n");
    old.commitAll("old");

    TestState t;
    MainWindow window{t.state, {}};
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(t.state.openProject(QUrl::fromLocalFile(old.path())));
    auto* sidebar = qobject_cast<SidebarView*>(window.workbench()->sidebar());
    auto* status = qobject_cast<StatusBarView*>(window.workbench()->statusBar());
    ASSERT_NE(sidebar, nullptr);
    ASSERT_NE(status, nullptr);
    // The old project's branch reads main, so seeing trunk later can only come from the clone.
    ASSERT_EVENTUALLY_EQ(status->branchItem()->text(), "main");

    const QString parent = kelvotest::newFolder("clones");
    // The folder picker is replaced so Choose returns `parent` with no real dialog; it is reset
    // once the clone is open.
    CloneDialog::setFolderPicker([parent](QWidget*) { return std::optional<QString>(parent); });
    t.state.setShowCloneDialog(true);
    ASSERT_NE(window.cloneSheet(), nullptr);
    auto* dialog = window.cloneSheet()->findChild<CloneDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->chooseButton()->click();
    QTest::keyClicks(dialog->urlField(), "file://" + remote.path());
    // The default name is the remote's folder name without ".git": "remote.git" gives "remote",
    // and the dialog must propose the same.
    const QString name = QFileInfo(remote.path()).fileName().remove(".git");
    EXPECT_EQ(dialog->nameField()->text(), name);
    ASSERT_TRUE(dialog->cloneButton()->isEnabled());
    dialog->cloneButton()->click();

    const QString clone = QDir(parent).filePath(name);
    // The clone runs a real git process, so this wait allows up to 20 seconds rather than the
    // default.
    ASSERT_EVENTUALLY_EQ_WITHIN(20000, t.state.currentProject(),
                                std::optional<QUrl>(QUrl::fromLocalFile(clone)));
    // Restoring the picker keeps later tests in the same process from getting this folder.
    CloneDialog::setFolderPicker({});
    EXPECT_EQ(t.state.git().repoURL(), clone);
    ASSERT_EVENTUALLY_EQ(status->branchItem()->text(), "trunk");
    auto* tree = sidebar->panel()->findChild<FileTreeView*>();
    // The tree is looked for among the panel's children first, then as the panel itself.
    if (!tree) // the sidebar's panel may be the tree itself
        tree = qobject_cast<FileTreeView*>(sidebar->panel());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->model()->root(), clone);
    ASSERT_EVENTUALLY_EQ(window.cloneSheet(), nullptr); // the sheet closes after its success line

    // Visiting the Explorer and coming back keeps the panel on the clone.
    sidebar->setSelectedTab(SidebarTab::sourceControl);
    // Each switch of sidebar tab is followed by a check that the repository did not fall back to
    // the old project.
    EXPECT_EQ(t.state.git().repoURL(), clone);
    sidebar->setSelectedTab(SidebarTab::files);
    sidebar->setSelectedTab(SidebarTab::sourceControl);
    EXPECT_EQ(t.state.git().repoURL(), clone);
    EXPECT_EQ(t.state.git().branch(), "trunk");
}
