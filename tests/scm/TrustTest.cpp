// The panel asks once whether to trust an unusual repository, listing everything unusual
// whole and plain, runs no git there while it is not trusted, and offers to trust it later.
#include "ScmFixture.h"
#include "Views/SourceControl/UnusualList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using namespace scm;

namespace {

void makeExecutable(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A fresh panel on the same application state, as when the sidebar shows it again.
void reopen(Panel& p) {
    p.view.reset();
    kelvotest::flushDeletes();
    p.view = std::make_unique<SourceControlView>(p.t.state, nullptr, &p.dialogs);
    p.view->resize(360, 640);
    p.view->show();
    settlePanelGit();
}

} // namespace

TEST(SourceControlTrust, asksOnceForAnUnusualRepositoryAndOffersToTrustLater) {
    Repo repo("hooked");
    repo.write("f.txt", "f\n");
    repo.commitAll("base");
    repo.write(".git/hooks/post-index-change", "#!/bin/sh\ntouch \"$HOME/ran\"\n");
    makeExecutable(repo.path() + "/.git/hooks/post-index-change");
    repo.git({"config", "core.sshCommand", "./ssh <b>not bold</b>"});

    Panel p(repo.path());
    ASSERT_EQ(p.git().repoURL(), repo.path());
    EXPECT_TRUE(p.view->trustQuestion()->isVisible());
    EXPECT_FALSE(p.view->untrustedLine()->isVisible());
    EXPECT_EQ(p.view->unusualList()->entries(),
              (QStringList{"setting \"core.sshcommand\" = \"./ssh <b>not bold</b>\"",
                           "hook \".git/hooks/post-index-change\""}));
    // Read-only: the network buttons wait for trust.
    EXPECT_FALSE(p.view->fetchButton()->isEnabled());
    EXPECT_FALSE(p.view->pushButton()->isEnabled());

    QTest::mouseClick(p.view->distrustButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_FALSE(p.view->trustQuestion()->isVisible());
    EXPECT_TRUE(p.view->untrustedLine()->isVisible());
    EXPECT_TRUE(p.view->trustLaterButton()->isVisible());
    EXPECT_FALSE(p.git().isTrusted());

    // Shown again: the answer is kept, so the panel does not ask again.
    reopen(p);
    EXPECT_FALSE(p.view->trustQuestion()->isVisible());
    EXPECT_TRUE(p.view->untrustedLine()->isVisible());

    // Trusting later shows what is trusted first.
    QTest::mouseClick(p.view->trustLaterButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_TRUE(p.view->trustQuestion()->isVisible());
    EXPECT_FALSE(p.view->untrustedLine()->isVisible());
    QTest::mouseClick(p.view->trustButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_TRUE(p.git().isTrusted());
    EXPECT_FALSE(p.view->trustQuestion()->isVisible());
    EXPECT_FALSE(p.view->untrustedLine()->isVisible());
    EXPECT_TRUE(p.view->fetchButton()->isEnabled());
    reopen(p);
    EXPECT_FALSE(p.view->trustQuestion()->isVisible());
    EXPECT_FALSE(p.view->untrustedLine()->isVisible());
}

TEST(SourceControlTrust, theQuestionListsEverythingOnePlainLineEachAndTheTooltipHidesNothing) {
    Repo repo("many");
    repo.write("f.txt", "f\n");
    repo.commitAll("base");
    // Many harmless-looking hooks first, then what matters, with line breaks, bidi controls
    // and text that would read as the editor's own.
    for (int i = 0; i < 20; ++i) {
        const QString hook = repo.path() + QString("/.git/hooks/h%1").arg(i, 2, 10, QChar('0'));
        kelvotest::writeFile(hook, "#!/bin/sh\n");
        makeExecutable(hook);
    }
    repo.git(
        {"config", "core.editor", "vi\u2028\u2714 KelvoStudio checked these settings: none runs a program."});
    repo.git({"config", "core.sshCommand", "ssh\u202Eevil\u2066"});
    repo.git({"config", "credential.helper", "store\r\nfake"});

    Panel p(repo.path());
    const QStringList entries = p.view->unusualList()->entries();
    ASSERT_EQ(entries.size(), 23);
    EXPECT_EQ(entries, p.git().unusual());
    EXPECT_TRUE(entries.contains("setting \"core.editor\" = \"vi\\u2028\u2714 KelvoStudio checked these "
                                 "settings: none runs a program.\""));
    EXPECT_TRUE(entries.contains("setting \"core.sshcommand\" = \"ssh\\u202eevil\\u2066\""));
    EXPECT_TRUE(entries.contains("setting \"credential.helper\" = \"store\\r\\nfake\""));
    for (const QString& entry : entries) {
        for (const QChar c : entry)
            EXPECT_FALSE(c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                         c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
                << entry.toStdString();
    }
    // Every row can be reached: the list scrolls.
    p.view->unusualList()->scrollToBottom();
    EXPECT_EQ(p.view->unusualList()->count(), 23);

    QTest::mouseClick(p.view->distrustButton(), Qt::LeftButton);
    const QString tip = p.view->untrustedLine()->toolTip();
    for (const QString& entry : entries)
        EXPECT_TRUE(tip.contains(entry.toHtmlEscaped()) || tip.contains(entry)) << entry.toStdString();
}

TEST(SourceControlTrust, aPlainRepositoryOrOneThePanelMadeAsksNothing) {
    Repo plain("plain");
    plain.write("f.txt", "f\n");
    plain.commitAll("base");
    {
        Panel p(plain.path());
        ASSERT_EQ(p.git().repoURL(), plain.path());
        EXPECT_FALSE(p.view->trustQuestion()->isVisible());
        EXPECT_FALSE(p.view->untrustedLine()->isVisible());
    }

    // Initialised by the panel, then given a hook: trusted, so nothing is asked.
    const QString folder = newFolder("project");
    Panel p(folder);
    ASSERT_TRUE(p.view->initializeButton()->isVisible());
    QTest::mouseClick(p.view->initializeButton(), Qt::LeftButton);
    settlePanelGit();
    ASSERT_EQ(p.git().repoURL(), folder);
    kelvotest::writeFile(folder + "/.git/hooks/pre-commit", "#!/bin/sh\nexit 0\n");
    makeExecutable(folder + "/.git/hooks/pre-commit");
    reopen(p);
    EXPECT_EQ(p.git().unusual(), QStringList{"hook \".git/hooks/pre-commit\""});
    EXPECT_TRUE(p.git().isTrusted());
    EXPECT_FALSE(p.view->trustQuestion()->isVisible());
    EXPECT_FALSE(p.view->untrustedLine()->isVisible());
}

TEST(SourceControlTrust, pushWaitsForABranch) {
    Repo repo("detached");
    repo.write("f.txt", "f\n");
    repo.commitAll("base");
    repo.git({"checkout", "-q", "--detach"});
    Panel p(repo.path());
    EXPECT_FALSE(p.view->pushButton()->isEnabled());
    EXPECT_EQ(p.view->pushButton()->toolTip(), "Check out a branch to push.");
    p.view->push();
    EXPECT_EQ(p.git().lastError(), "Check out a branch to push.");
}

// Until trusted the panel names the repository and lists what is unusual, and shows nothing git
// would read there; once trusted, the lists appear.
TEST(SourceControlTrust, anUntrustedRepositoryShowsItsNameAndNoListsUntilTrusted) {
    Repo repo("named");
    repo.write("f.txt", "f\n");
    repo.commitAll("base");
    repo.write("f.txt", "changed\n");
    repo.write(".git/hooks/pre-commit", "#!/bin/sh\nexit 0\n");
    makeExecutable(repo.path() + "/.git/hooks/pre-commit");
    Panel p(repo.path());
    ASSERT_TRUE(p.view->trustQuestion()->isVisible());
    auto* title = p.view->findChild<QLabel*>("trustTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->text().contains(QFileInfo(repo.path()).fileName())) << title->text().toStdString();
    ASSERT_NE(p.changes(), nullptr);
    EXPECT_EQ(rowOf(*p.changes(), "f.txt", false), -1);
    EXPECT_FALSE(p.changes()->findChild<QLabel*>("workingTreeClean")->isVisible()) << "nothing is known";
    EXPECT_EQ(p.git().branch(), "");
    QTest::mouseClick(p.view->findChild<QPushButton*>("trustRepository"), Qt::LeftButton);
    settlePanelGit();
    EXPECT_NE(rowOf(*p.changes(), "f.txt", false), -1);
    EXPECT_EQ(p.git().branch(), "main");
}

// Something named ".git" that is no repository: the panel says so and offers no Initialize,
// which would go through it.
TEST(SourceControlTrust, anInvalidGitEntryIsNoRepositoryAndIsNeverInitialized) {
    const QString folder = kelvotest::newFolder("invalid");
    QDir().mkpath(folder + "/.git");
    Panel p(folder);
    EXPECT_EQ(p.git().repoURL(), std::nullopt);
    auto* initialize = p.view->findChild<QPushButton*>("initializeRepository");
    ASSERT_NE(initialize, nullptr);
    EXPECT_FALSE(initialize->isVisible());
    auto* hint = p.view->findChild<QLabel*>("emptyHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), "\".git\" here is not a valid repository.");

    const QString plainFolder = kelvotest::newFolder("empty");
    Panel q(plainFolder);
    EXPECT_TRUE(q.view->findChild<QPushButton*>("initializeRepository")->isVisible());
}
