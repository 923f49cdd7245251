// Opening repositories and reading their state with the real git.
#include "GitFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using gitfixture::processQueuedEvents;
using gitfixture::Repo;
using gitfixture::statusSummary;

TEST(GitServiceState, startsEmptyAndFindsTheRepositoryUpToNineFoldersAbove) {
    WaitingGit git;
    EXPECT_EQ(git.repoURL(), std::nullopt);
    EXPECT_EQ(git.branch(), "");
    EXPECT_TRUE(git.status().isEmpty());
    EXPECT_FALSE(git.isBusy());
    EXPECT_EQ(git.lastError(), std::nullopt);
    // With no repository nothing is asked.
    EXPECT_EQ(git.diff("x", false), "");
    EXPECT_TRUE(git.log(10).isEmpty());
    EXPECT_EQ(git.createBranch("b", false), GitOpResult::failure("no repo open"));
    EXPECT_EQ(git.applyPartialPatch("x", false), GitOpResult::failure("no repo open"));
    EXPECT_FALSE(git.commit("m"));

    Repo repo("depth");
    repo.write("f.txt", "x\n");
    repo.commitAll("first");
    QString nine = repo.path();
    for (int i = 1; i <= 9; ++i)
        nine += QStringLiteral("/d%1").arg(i);
    QDir().mkpath(nine + "/d10");

    EXPECT_TRUE(git.open(nine));
    EXPECT_EQ(git.repoURL(), repo.path());
    EXPECT_EQ(git.branch(), "main");

    // Leaving a repository leaves its error behind too (see the switching test).
    git.setLastError(QStringLiteral("about the repository"));
    EXPECT_FALSE(git.open(nine + "/d10"));
    EXPECT_EQ(git.repoURL(), std::nullopt);
    EXPECT_EQ(git.branch(), "");
    EXPECT_TRUE(git.branches().isEmpty());
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), std::nullopt);
    // With no repository open before, a failed open keeps the message (a failed initialisation's).
    git.setLastError(QStringLiteral("kept"));
    EXPECT_FALSE(git.open(nine + "/d10"));
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), "kept");

    // A ".git" file (a linked work tree) counts like a ".git" folder.
    const QString linked = gitfixture::newFolder("linked") + "/wt";
    repo.git({"worktree", "add", "-q", "-b", "side", linked});
    EXPECT_TRUE(git.open(linked));
    EXPECT_EQ(git.repoURL(), linked);
    git.setTrusted(true); // its git folder is elsewhere: unusual
    EXPECT_EQ(git.branch(), "side");
}

TEST(GitServiceState, refreshReadsBranchesRemotesStashesTagsAndCounts) {
    Repo origin("origin", true);
    Repo repo("state");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    repo.git({"remote", "add", "origin", origin.path()});
    repo.git({"push", "-q", "-u", "origin", "main"});
    repo.git({"remote", "add", "secret", "https://me:hunter2@example.invalid/r.git"});
    repo.git({"branch", "feature"});
    repo.git({"tag", "light"});
    repo.git({"tag", "-a", "annotated", "-m", "Release notes"});
    repo.write("a.txt", "stashed\n");
    repo.git({"stash", "push", "-q", "-m", "saved work"});
    repo.write("b.txt", "b\n");
    repo.commitAll("second"); // one ahead of origin/main
    repo.git({"update-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/main"});

    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), std::nullopt);
    EXPECT_EQ(git.branch(), "main");
    EXPECT_EQ(git.ahead(), 1);
    EXPECT_EQ(git.behind(), 0);

    QStringList branches;
    for (const GitBranch& b : git.branches())
        branches << QStringLiteral("%1 remote=%2 current=%3 up=%4")
                        .arg(b.name)
                        .arg(b.isRemote)
                        .arg(b.isCurrent)
                        .arg(b.upstream.value_or("-"));
    EXPECT_EQ(branches,
              (QStringList{"feature remote=0 current=0 up=-", "main remote=0 current=1 up=origin/main",
                           "origin/main remote=1 current=0 up=-"}));

    ASSERT_EQ(git.remotes().size(), 2);
    EXPECT_EQ(git.remotes()[0].name, "origin");
    EXPECT_EQ(git.remotes()[1].url, "https://example.invalid/r.git");

    ASSERT_EQ(git.stashes().size(), 1);
    EXPECT_EQ(git.stashes()[0].label, "stash@{0}");
    EXPECT_EQ(git.stashes()[0].message, "On main: saved work");

    ASSERT_EQ(git.tags().size(), 2);
    EXPECT_EQ(git.tags()[0].name, "annotated");
    EXPECT_EQ(git.tags()[0].annotation, "Release notes");
    EXPECT_EQ(git.tags()[1].name, "light");
    EXPECT_EQ(git.tags()[1].annotation, std::nullopt);
    EXPECT_EQ(git.tags()[0].sha, git.tags()[1].sha); // both name the first commit

    // Behind after origin moves on; a refresh with nothing new emits no change.
    repo.git({"update-ref", "refs/remotes/origin/main", "HEAD"});
    repo.git({"reset", "-q", "--hard", "HEAD~1"});
    QSignalSpy aheadSpy(&git, &GitService::aheadChanged);
    QSignalSpy behindSpy(&git, &GitService::behindChanged);
    QSignalSpy branchesSpy(&git, &GitService::branchesChanged);
    QSignalSpy tagsSpy(&git, &GitService::tagsChanged);
    git.refreshAll();
    EXPECT_EQ(git.ahead(), 0);
    EXPECT_EQ(git.behind(), 1);
    EXPECT_EQ(aheadSpy.count(), 1);
    EXPECT_EQ(behindSpy.count(), 1);
    EXPECT_EQ(branchesSpy.count(), 0);
    EXPECT_EQ(tagsSpy.count(), 0);
    const QUuid firstId = git.branches()[0].id;
    git.refreshBranches();
    EXPECT_EQ(git.branches()[0].id, firstId);
}

TEST(GitServiceState, mendUnbornDetachedAndUpstreamlessBranchesAreNotErrors) {
    Repo repo("unborn");
    repo.git({"checkout", "-q", "-b", "fresh"});
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    EXPECT_EQ(git.branch(), "fresh");
    EXPECT_EQ(git.ahead(), 0);
    EXPECT_EQ(git.behind(), 0);
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), std::nullopt);

    // Upstream configured but gone from the remote: 0 and 0, no error.
    repo.write("f", "1\n");
    repo.commitAll("one");
    repo.git({"config", "branch.fresh.remote", "."});
    repo.git({"config", "branch.fresh.merge", "refs/heads/gone"});
    git.refreshAll();
    processQueuedEvents();
    EXPECT_EQ(git.branch(), "fresh");
    EXPECT_EQ(git.ahead(), 0);
    EXPECT_EQ(git.lastError(), std::nullopt);

    repo.git({"checkout", "-q", "--detach"});
    git.refreshAll();
    processQueuedEvents();
    EXPECT_EQ(git.branch(), "HEAD");
    EXPECT_EQ(git.lastError(), std::nullopt);
}

TEST(GitServiceState, gitThatCannotStartIsReportedByQuestionsAndReturnedByChanges) {
    Repo repo("vanishing");
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    ASSERT_TRUE(QDir(repo.path()).removeRecursively());

    // Questions publish it.
    git.setLastError(std::nullopt);
    git.refreshStatus();
    processQueuedEvents();
    ASSERT_TRUE(git.lastError().has_value());
    EXPECT_FALSE(git.lastError()->isEmpty());

    // A change looks first and finds no repository: it is refused before git runs.
    const GitOpResult result = git.checkoutBranch("main");
    EXPECT_TRUE(result.isFailure());
    EXPECT_FALSE(result.message().isEmpty());
}

} // namespace
