// The panel asks once whether to trust a repository whose own .git names programs, says so
// while it is not trusted, and offers to trust it later.
#include "ScmFixture.h"

#include <QFile>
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

TEST(SourceControlTrust, asksOnceForARepositoryThatNamesProgramsAndOffersToTrustLater) {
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
    // Said plainly, as the repository wrote it (no markup taken from it).
    EXPECT_EQ(p.view->namedProgramsList()->textFormat(), Qt::PlainText);
    EXPECT_EQ(p.view->namedProgramsList()->text(),
              "\u2022 hook post-index-change\n\u2022 core.sshcommand = ./ssh <b>not bold</b>");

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
    reopen(p);
    EXPECT_FALSE(p.view->trustQuestion()->isVisible());
    EXPECT_FALSE(p.view->untrustedLine()->isVisible());
}

TEST(SourceControlTrust, aRepositoryThatNamesNothingOrThatThePanelMadeAsksNothing) {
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
    EXPECT_EQ(p.git().namedPrograms(), QStringList{"hook pre-commit"});
    EXPECT_TRUE(p.git().isTrusted());
    EXPECT_FALSE(p.view->trustQuestion()->isVisible());
    EXPECT_FALSE(p.view->untrustedLine()->isVisible());
}
