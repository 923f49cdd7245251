// Commits, branches, merges, remotes, stashes, tags and new repositories.
#include "GitFixture.h"

#include "Features/SourceControl/DiffParser.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

using gitfixture::processQueuedEvents;
using gitfixture::Repo;
using gitfixture::statusSummary;

Repo committedRepo(const QString& name) {
    Repo repo(name);
    repo.write("f.txt", "base\n");
    repo.commitAll("base");
    return repo;
}

QStringList branchNames(const GitService& git) {
    QStringList names;
    for (const GitBranch& b : git.branches())
        names << (b.isCurrent ? "*" : "") + b.name;
    return names;
}

TEST(GitServiceOperations, mendCommitAndAmendSucceedOnlyWhenGitExitsZero) {
    Repo repo = committedRepo("commit");
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));

    EXPECT_FALSE(git.commit(""));
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), std::nullopt);

    // Nothing staged: git exits 1 and says so on standard output.
    EXPECT_FALSE(git.commit("nothing"));
    processQueuedEvents();
    ASSERT_TRUE(git.lastError().has_value());
    EXPECT_TRUE(git.lastError()->contains("nothing")) << git.lastError()->toStdString();
    git.setLastError(std::nullopt);

    repo.write("f.txt", "changed\n");
    git.stage({"f.txt"});
    EXPECT_TRUE(git.commit("-starts with a dash"));
    EXPECT_TRUE(git.status().isEmpty());
    EXPECT_TRUE(git.amendCommit(std::nullopt));
    EXPECT_EQ(git.log(1)[0].summary, "-starts with a dash");
    EXPECT_TRUE(git.amendCommit(QStringLiteral("second")));

    const QList<GitCommit> log = git.log(10);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].summary, "second");
    EXPECT_EQ(log[0].author, "Kelvo Test");
    EXPECT_EQ(log[0].id.size(), 40);
    EXPECT_EQ(log[0].date.size(), 10);
    EXPECT_EQ(log[1].summary, "base");

    const QString shown = git.showCommit(log[0].id);
    EXPECT_TRUE(shown.contains("diff --git a/f.txt b/f.txt")) << shown.toStdString();
    EXPECT_EQ(git.showCommit("--output=x"), "");
    processQueuedEvents();
    EXPECT_TRUE(git.lastError().has_value());
    EXPECT_FALSE(QFileInfo::exists(repo.path() + "/x"));
}

TEST(GitServiceOperations, branchesAndNamesThatLookLikeOptions) {
    Repo repo = committedRepo("branches");
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));

    EXPECT_EQ(git.createBranch("", true), GitOpResult::failure("branch name is empty"));
    EXPECT_EQ(git.createBranch("side", false), GitOpResult::success());
    EXPECT_EQ(branchNames(git), (QStringList{"*main", "side"}));
    EXPECT_EQ(git.createBranch("topic", true), GitOpResult::success());
    EXPECT_EQ(git.branch(), "topic");
    EXPECT_EQ(git.checkoutBranch("main"), GitOpResult::success());
    EXPECT_EQ(git.renameBranch("side", "renamed"), GitOpResult::success());
    EXPECT_EQ(branchNames(git), (QStringList{"*main", "renamed", "topic"}));
    EXPECT_EQ(git.deleteBranch("renamed", false), GitOpResult::success());
    // A name of spaces goes to git unchanged, which refuses it.
    EXPECT_TRUE(git.createBranch("  ", false).isFailure());

    // Names starting with "-" never reach git.
    for (const QString& name : {QStringLiteral("-f"), QStringLiteral("--orphan=x")}) {
        git.setLastError(std::nullopt);
        const GitOpResult refused = git.createBranch(name, true);
        ASSERT_TRUE(refused.isFailure());
        EXPECT_TRUE(refused.message().contains(name)) << refused.message().toStdString();
        processQueuedEvents();
        EXPECT_EQ(git.lastError(), refused.message());
        EXPECT_TRUE(git.checkoutBranch(name).isFailure());
        EXPECT_TRUE(git.mergeBranch(name).isFailure());
        EXPECT_TRUE(git.deleteBranch(name, true).isFailure());
    }
    EXPECT_EQ(git.branch(), "main");
    EXPECT_EQ(branchNames(git), (QStringList{"*main", "topic"}));

    // A branch that already has such a name (made outside) is listed but not touched.
    repo.git({"update-ref", "refs/heads/-x", "HEAD"});
    git.refreshBranches();
    EXPECT_EQ(branchNames(git), (QStringList{"-x", "*main", "topic"}));
    EXPECT_TRUE(git.deleteBranch("-x", true).isFailure());

    // A branch name that is also a file name checks out the branch.
    repo.write("topic", "file named like the branch\n");
    repo.commitAll("file topic");
    EXPECT_EQ(git.checkoutBranch("topic"), GitOpResult::success());
    EXPECT_EQ(git.branch(), "topic");
}

TEST(GitServiceOperations, mergeConflictsAreListedAndAborted) {
    Repo repo("merge");
    repo.write("edit.txt", "base\n");
    repo.write("moved.txt", "moving\n");
    repo.commitAll("base");
    repo.git({"checkout", "-q", "-b", "theirs"});
    repo.write("edit.txt", "theirs\n");
    repo.write("both.txt", "theirs\n");
    repo.git({"mv", "moved.txt", "theirs-name.txt"});
    repo.commitAll("theirs");
    repo.git({"checkout", "-q", "main"});
    repo.write("edit.txt", "ours\n");
    repo.write("both.txt", "ours\n");
    repo.git({"mv", "moved.txt", "our-name.txt"});
    repo.commitAll("ours");

    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    const GitOpResult merged = git.mergeBranch("theirs");
    ASSERT_TRUE(merged.isFailure());
    EXPECT_TRUE(merged.message().contains("CONFLICT")) << merged.message().toStdString();
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), merged.message());

    QStringList conflicted;
    for (const GitFileStatus& s : git.conflictedFiles())
        conflicted << s.path;
    conflicted.sort();
    // Both modified (UU), both added (AA), both deleted (DD), added by one side (AU, UA).
    EXPECT_EQ(conflicted,
              (QStringList{"both.txt", "edit.txt", "moved.txt", "our-name.txt", "theirs-name.txt"}));
    EXPECT_TRUE(git.hasConflicts());

    EXPECT_EQ(git.abortMerge(), GitOpResult::success());
    EXPECT_FALSE(git.hasConflicts());
    EXPECT_TRUE(git.status().isEmpty());
}

TEST(GitServiceOperations, remotesStashesAndTags) {
    Repo origin("tag-origin", true);
    Repo repo = committedRepo("misc");
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));

    // Remotes: the password is never shown; blank and option-like input never reaches git.
    EXPECT_EQ(git.addRemote("origin", origin.path()), GitOpResult::success());
    EXPECT_EQ(git.addRemote("web", "https://me:pa55@example.invalid/r.git"), GitOpResult::success());
    ASSERT_EQ(git.remotes().size(), 2);
    EXPECT_EQ(git.remotes()[1].url, "https://example.invalid/r.git");
    EXPECT_EQ(git.setRemoteURL("web", "https://example.invalid/other.git"), GitOpResult::success());
    EXPECT_EQ(git.remotes()[1].url, "https://example.invalid/other.git");
    EXPECT_TRUE(git.addRemote("dash", "--upload-pack=touch x").isFailure());
    EXPECT_TRUE(git.addRemote("-x", "https://example.invalid").isFailure());
    EXPECT_EQ(git.remotes().size(), 2);
    repo.git({"remote", "add", "--end-of-options", "-odd", "https://example.invalid/odd"});
    git.refreshRemotes();
    ASSERT_EQ(git.remotes().size(), 3);
    EXPECT_TRUE(git.removeRemote("-odd").isFailure());
    EXPECT_EQ(git.removeRemote("web"), GitOpResult::success());
    EXPECT_EQ(git.remotes().size(), 2);

    // Stashes.
    repo.write("f.txt", "work\n");
    repo.write("new.txt", "untracked\n");
    EXPECT_EQ(git.stashPush(QStringLiteral("first"), false), GitOpResult::success());
    EXPECT_EQ(statusSummary(git), (QStringList{"?? new.txt"}));
    EXPECT_EQ(git.stashPush(std::nullopt, true), GitOpResult::success());
    EXPECT_TRUE(git.status().isEmpty());
    ASSERT_EQ(git.stashes().size(), 2);
    EXPECT_TRUE(git.stashes()[1].message.endsWith("first"));
    EXPECT_EQ(git.stashApply(git.stashes()[0].label), GitOpResult::success());
    EXPECT_EQ(statusSummary(git), (QStringList{"?? new.txt"}));
    EXPECT_EQ(git.stashDrop("stash@{0}"), GitOpResult::success());
    EXPECT_EQ(git.stashes().size(), 1);
    EXPECT_TRUE(git.stashPop("-q").isFailure());
    EXPECT_EQ(git.stashPop("stash@{0}"), GitOpResult::success());
    EXPECT_TRUE(git.stashes().isEmpty());
    EXPECT_EQ(repo.read("f.txt"), QByteArray("work\n"));

    // Tags, pushed to the bare origin.
    EXPECT_EQ(git.createTag("", std::nullopt), GitOpResult::failure("tag name is empty"));
    EXPECT_TRUE(git.createTag("-d", std::nullopt).isFailure());
    EXPECT_EQ(git.createTag("v1", QStringLiteral("Version one")), GitOpResult::success());
    EXPECT_EQ(git.createTag("light", QStringLiteral("")), GitOpResult::success());
    ASSERT_EQ(git.tags().size(), 2);
    EXPECT_EQ(git.tags()[0].name, "light");
    EXPECT_EQ(git.tags()[0].annotation, std::nullopt);
    EXPECT_EQ(git.tags()[1].annotation, "Version one");
    EXPECT_EQ(git.pushTag("v1", "origin"), GitOpResult::success());
    EXPECT_TRUE(git.pushTag("v1", "--mirror").isFailure());
    EXPECT_TRUE(origin.git({"tag", "--list"}).contains("v1"));
    EXPECT_EQ(git.deleteTag("light"), GitOpResult::success());
    EXPECT_EQ(git.tags().size(), 1);
}

// An empty or blank address is refused before git runs; the remotes stay as they were.
TEST(GitServiceOperations, mendBlankRemoteURLsNeverReachGit) {
    Repo repo = committedRepo("blank-url");
    repo.git({"remote", "add", "web", "https://example.invalid/r.git"});
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    for (const QString& url : {QString(), QStringLiteral("   "), QStringLiteral("\t\n")}) {
        EXPECT_EQ(git.addRemote("blank", url), GitOpResult::failure("The remote URL is empty."));
        EXPECT_EQ(git.setRemoteURL("web", url), GitOpResult::failure("The remote URL is empty."));
    }
    EXPECT_EQ(repo.git({"remote"}), "web\n");
    EXPECT_EQ(repo.text({"config", "remote.web.url"}), "https://example.invalid/r.git");
}

TEST(GitServiceOperations, initCreatesTheFolderAndOpensTheUnbornBranch) {
    WaitingGit git;
    const QString folder = gitfixture::newFolder("init") + "/a/b/project";
    EXPECT_EQ(git.initRepo(folder, "main"), GitOpResult::success());
    EXPECT_EQ(git.repoURL(), folder);
    EXPECT_EQ(git.branch(), "main");
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), std::nullopt);

    const QString other = gitfixture::newFolder("init-refused");
    EXPECT_TRUE(git.initRepo(other, "--bare").isFailure());
    EXPECT_FALSE(QFileInfo::exists(other + "/.git"));
    EXPECT_EQ(git.repoURL(), folder);
}

// Before the first commit every action of the panel works, or says plainly why it cannot;
// the steps run in order on one fresh repository.
TEST(GitServiceOperations, mendEveryActionWorksOrRefusesClearlyBeforeTheFirstCommit) {
    Repo repo("unborn");
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    const auto hunkPatch = [&](bool staged) {
        const QList<DiffFile> files = DiffParser::parse(git.diff("a.txt", staged));
        return files.size() == 1 ? files[0].patch(0).value_or(QString()) : QString();
    };
    const struct {
        const char* step;
        std::function<void()> run;
        QStringList status;
        QString error; // what lastError holds afterwards ("" for none)
    } steps[] = {
        {"stage",
         [&] {
             repo.write("a.txt", "one\n");
             git.stage({"a.txt"});
         },
         {"A  a.txt"},
         ""},
        {"unstage", [&] { git.unstage({"a.txt"}); }, {"?? a.txt"}, ""},
        {"diffs of both sides",
         [&] {
             git.stage({"a.txt"});
             repo.write("a.txt", "one\ntwo\n");
             git.refreshStatus();
             EXPECT_TRUE(git.diff("a.txt", true).contains("+one\n"));
             EXPECT_TRUE(git.diff("a.txt", false).contains("+two\n"));
         },
         {"AM a.txt"},
         ""},
        {"stage a hunk",
         [&] { EXPECT_EQ(git.applyPartialPatch(hunkPatch(false), false), GitOpResult::success()); },
         {"A  a.txt"},
         ""},
        {"unstage a hunk",
         [&] { EXPECT_EQ(git.applyPartialPatch(hunkPatch(true), true), GitOpResult::success()); },
         {"?? a.txt"},
         ""},
        {"discard",
         [&] {
             git.stage({"a.txt"});
             repo.write("a.txt", "lost\n");
             git.discardChanges({"a.txt"});
             EXPECT_EQ(repo.read("a.txt"), "one\ntwo\n");
         },
         {"A  a.txt"},
         ""},
        {"stash",
         [&] { EXPECT_TRUE(git.stashPush(std::nullopt, true).isFailure()); },
         {"A  a.txt"},
         "Nothing can be stashed before the first commit."},
        {"branch beside",
         [&] { EXPECT_TRUE(git.createBranch("side", false).isFailure()); },
         {"A  a.txt"},
         "A branch needs a commit to start from: make the first commit, or create the branch with checkout."},
        {"tag",
         [&] { EXPECT_TRUE(git.createTag("v0", std::nullopt).isFailure()); },
         {"A  a.txt"},
         "There is no commit to tag yet: make the first commit."},
        {"history", [&] { EXPECT_TRUE(git.log(10).isEmpty()); }, {"A  a.txt"}, ""},
        {"branch with checkout",
         [&] {
             EXPECT_EQ(git.createBranch("first", true), GitOpResult::success());
             EXPECT_EQ(git.branch(), "first");
         },
         {"A  a.txt"},
         ""},
        {"commit",
         [&] {
             EXPECT_TRUE(git.commit("first"));
             EXPECT_EQ(git.log(10).size(), 1);
         },
         {},
         ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        git.setLastError(std::nullopt);
        s.run();
        processQueuedEvents();
        EXPECT_EQ(statusSummary(git), s.status);
        EXPECT_EQ(git.lastError().value_or(QString()), s.error);
    }
}

// Whether a stash was made is read from the stash itself, not from the list read last.
TEST(GitServiceOperations, mendNothingToStashIsToldOnlyWhenNoStashWasMade) {
    Repo repo = committedRepo("stash-tip");
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    repo.write("f.txt", "one\n");
    ASSERT_EQ(git.stashPush(std::nullopt, false), GitOpResult::success());
    ASSERT_EQ(git.stashes().size(), 1);
    // Dropped in a terminal: the panel still lists one stash.
    repo.git({"stash", "drop", "-q"});
    repo.write("f.txt", "two\n");
    EXPECT_EQ(git.stashPush(QStringLiteral("real"), false), GitOpResult::success());
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), std::nullopt);
    ASSERT_EQ(git.stashes().size(), 1);
    EXPECT_TRUE(git.stashes()[0].message.endsWith("real"));
    // Nothing left to save: git still exits 0, and the user hears why no entry appeared.
    EXPECT_EQ(git.stashPush(std::nullopt, false), GitOpResult::success());
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), "No local changes to save");
}

} // namespace
