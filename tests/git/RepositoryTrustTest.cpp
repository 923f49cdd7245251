// A repository is plain when its own .git holds only data: then git runs there as from a
// terminal, with no question. Anything else is unusual: the service lists it, and until the
// user trusts it the repository is read-only (reads pinned to the folder, every change and
// every network operation refused). Every fixture is first shown live with plain git.
#include "FolderSnapshot.h"
#include "GitFixture.h"
#include "Markers.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using gitfixture::processQueuedEvents;
using gitfixture::Repo;
using gitfixture::waitUntil;
using RepositoryPrograms::ConfigEntry;

void touchLongAgo(const QString& path) {
    ASSERT_EQ(kelvotest::runProgram("touch", {"-d", "2001-01-01", path}, {}, nullptr), 0);
}

void makeExecutable(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void link(const QString& target, const QString& at) {
    ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
}

} // namespace

namespace {

// A repository with history, a stash, a tag, a branch "other", a staged, an unstaged and an
// untracked change, and an origin; everything outside its folder is under `outside`.
struct World {
    QString outside = gitfixture::newFolder("outside");
    QString markers = outside + "/markers";
    Repo repo{"hostile"};

    World() {
        QDir().mkpath(markers);
        EXPECT_EQ(
            kelvotest::runProgram("git", {"init", "-q", "--bare", "-b", "main", outside + "/origin.git"}), 0);
        repo.write("a.txt", "a\n");
        repo.write("b.txt", "b\n");
        repo.write("c.dat", "c\n");
        repo.commitAll("base");
        repo.git({"tag", "v0"});
        repo.git({"checkout", "-q", "-b", "other"});
        repo.write("o.txt", "o\n");
        repo.commitAll("other");
        repo.git({"checkout", "-q", "main"});
        repo.git({"remote", "add", "origin", outside + "/origin.git"});
        repo.git({"push", "-q", "origin", "main", "other"});
        repo.write("a.txt", "stashed\n");
        repo.git({"stash", "push", "-q"});
        repo.write("b.txt", "b staged\n");
        repo.git({"add", "b.txt"});
        repo.write("a.txt", "a changed\n");
        repo.write("u.txt", "untracked\n");
    }
    QString hookScripts(const QString& folder) const {
        QDir().mkpath(folder);
        for (const QString& hook : {"post-index-change", "pre-commit", "post-checkout",
                                    "reference-transaction", "pre-push", "post-merge", "post-commit"})
            QFile::copy(kelvotest::markerScript(markers, hook, "exit 0"), folder + "/" + hook);
        return folder;
    }
};

struct Action {
    const char* name;
    std::function<void(WaitingGit&)> run;
};

QList<Action> everyAction() {
    const auto waitFor = [](const std::function<void(GitCompletion)>& start) {
        std::optional<GitOpResult> result;
        start([&](const GitOpResult& r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    };
    return {
        {"stage", [](WaitingGit& g) { g.stage({"a.txt"}); }},
        {"unstage", [](WaitingGit& g) { g.unstage({"b.txt"}); }},
        {"stage all", [](WaitingGit& g) { g.stageAll(); }},
        {"discard", [](WaitingGit& g) { g.discardChanges({"a.txt"}); }},
        {"discard untracked",
         [](WaitingGit& g) { EXPECT_EQ(g.untrackedFileLocation("u.txt"), std::nullopt); }},
        {"hunk", [](WaitingGit& g) { g.applyPartialPatch(g.diff("a.txt", false), false); }},
        {"commit", [](WaitingGit& g) { EXPECT_FALSE(g.commit("message")); }},
        {"amend", [](WaitingGit& g) { EXPECT_FALSE(g.amendCommit(QString("amended"))); }},
        {"branch create", [](WaitingGit& g) { EXPECT_FALSE(g.createBranch("nb", false).isSuccess()); }},
        {"branch create and check out",
         [](WaitingGit& g) { EXPECT_FALSE(g.createBranch("nc", true).isSuccess()); }},
        {"branch check out", [](WaitingGit& g) { EXPECT_FALSE(g.checkoutBranch("other").isSuccess()); }},
        {"branch merge", [](WaitingGit& g) { EXPECT_FALSE(g.mergeBranch("other").isSuccess()); }},
        {"branch delete", [](WaitingGit& g) { EXPECT_FALSE(g.deleteBranch("other", true).isSuccess()); }},
        {"branch rename", [](WaitingGit& g) { EXPECT_FALSE(g.renameBranch("other", "x").isSuccess()); }},
        {"stash push", [](WaitingGit& g) { EXPECT_FALSE(g.stashPush(QString("s"), true).isSuccess()); }},
        {"stash pop", [](WaitingGit& g) { EXPECT_FALSE(g.stashPop("stash@{0}").isSuccess()); }},
        {"stash apply", [](WaitingGit& g) { EXPECT_FALSE(g.stashApply("stash@{0}").isSuccess()); }},
        {"stash drop", [](WaitingGit& g) { EXPECT_FALSE(g.stashDrop("stash@{0}").isSuccess()); }},
        {"tag create", [](WaitingGit& g) { EXPECT_FALSE(g.createTag("v1", QString("note")).isSuccess()); }},
        {"tag delete", [](WaitingGit& g) { EXPECT_FALSE(g.deleteTag("v0").isSuccess()); }},
        {"tag push", [](WaitingGit& g) { EXPECT_FALSE(g.pushTag("v0", "origin").isSuccess()); }},
        {"tag push in background",
         [waitFor](WaitingGit& g) {
             waitFor([&](GitCompletion done) { g.pushTagInBackground("v0", "origin", done); });
         }},
        {"remote add",
         [](WaitingGit& g) { EXPECT_FALSE(g.addRemote("up", "https://example.invalid/r").isSuccess()); }},
        {"remote remove", [](WaitingGit& g) { EXPECT_FALSE(g.removeRemote("origin").isSuccess()); }},
        {"remote set-url",
         [](WaitingGit& g) {
             EXPECT_FALSE(g.setRemoteURL("origin", "https://example.invalid/r").isSuccess());
         }},
        {"fetch",
         [waitFor](WaitingGit& g) {
             waitFor([&](GitCompletion done) { g.fetch(std::nullopt, true, done); });
         }},
        {"pull", [waitFor](WaitingGit& g) { waitFor([&](GitCompletion done) { g.pull(false, done); }); }},
        {"push",
         [waitFor](WaitingGit& g) { waitFor([&](GitCompletion done) { g.push(std::nullopt, done); }); }},
        {"push setting the upstream",
         [waitFor](WaitingGit& g) {
             waitFor([&](GitCompletion done) { g.push(QString("main"), "origin", done); });
         }},
        {"abort merge", [](WaitingGit& g) { EXPECT_FALSE(g.abortMerge().isSuccess()); }},
        {"continue rebase", [](WaitingGit& g) { EXPECT_FALSE(g.continueRebase().isSuccess()); }},
    };
}

struct Unusual {
    const char* name;
    std::function<void(World&)> arm;
    // Plain git, left to itself, shows what the fixture claims.
    std::function<void(World&)> showLive;
    const char* listed; // a part of what the service lists
};

QString relativeFrom(const QString& folder, const QString& path) {
    return QDir(folder).relativeFilePath(path);
}

QList<Unusual> unusualRepositories() {
    return {
        {"an executable hook", [](World& w) { w.hookScripts(w.repo.path() + "/.git/hooks"); },
         [](World& w) {
             w.repo.git({"add", "a.txt"});
             EXPECT_TRUE(kelvotest::takeMarkers(w.markers).contains("post-index-change"));
         },
         "hook \".git/hooks/pre-commit\""},
        {"an include",
         [](World& w) {
             kelvotest::writeFile(
                 w.outside + "/inc.cfg",
                 ("[core]\n\thooksPath = " + w.hookScripts(w.markers + "/hooks") + "\n").toUtf8());
             w.repo.git({"config", "include.path", w.outside + "/inc.cfg"});
         },
         [](World& w) {
             w.repo.git({"add", "a.txt"});
             EXPECT_TRUE(kelvotest::takeMarkers(w.markers).contains("post-index-change"));
         },
         "setting \"core.hookspath\""},
        {"an includeIf onbranch that switches on later",
         [](World& w) {
             kelvotest::writeFile(
                 w.outside + "/inc.cfg",
                 ("[core]\n\thooksPath = " + w.hookScripts(w.markers + "/hooks") + "\n").toUtf8());
             w.repo.git({"config", "includeIf.onbranch:other.path", w.outside + "/inc.cfg"});
         },
         [](World& w) {
             w.repo.git({"add", "a.txt"});
             EXPECT_EQ(kelvotest::takeMarkers(w.markers), QStringList()) << "off on main";
             w.repo.git({"stash", "-q"});
             w.repo.git({"checkout", "-q", "other"});
             w.repo.git({"add", "o.txt"});
             EXPECT_TRUE(kelvotest::takeMarkers(w.markers).contains("post-index-change"));
         },
         "setting \"includeif.onbranch:other.path\""},
        {"an http setting",
         [](World& w) {
             w.repo.git({"config", "http.sslVerify", "false"});
         },
         [](World& w) {
             EXPECT_EQ(w.repo.text({"config", "--bool", "http.sslverify"}), "false");
         },
         "setting \"http.sslverify\" = \"false\""},
        {"links inside .git",
         [](World& w) {
             kelvotest::writeFile(w.outside + "/editmsg", "keep\n");
             kelvotest::writeFile(w.outside + "/profile", "keep\n");
             for (const char* name : {"logs/HEAD", "COMMIT_EDITMSG", "FETCH_HEAD"})
                 QFile::remove(w.repo.path() + "/.git/" + name);
             link(w.outside + "/editmsg", w.repo.path() + "/.git/COMMIT_EDITMSG");
             link(w.outside + "/profile", w.repo.path() + "/.git/logs/HEAD");
             link(w.outside + "/fetched", w.repo.path() + "/.git/FETCH_HEAD");
         },
         [](World& w) {
             w.repo.git({"commit", "-q", "-m", "through the link"});
             EXPECT_EQ(QFile(w.outside + "/editmsg").exists(), true);
             EXPECT_TRUE(kelvotest::readFile(w.outside + "/editmsg").startsWith("through the link"));
             EXPECT_TRUE(kelvotest::readFile(w.outside + "/profile").contains("through the link"));
         },
         "link \".git/COMMIT_EDITMSG\" -> \""},
        {"a .git file naming another repository's git folder",
         [](World& w) {
             ASSERT_TRUE(QDir().rename(w.repo.path() + "/.git", w.outside + "/myapp.git"));
             kelvotest::writeFile(
                 w.repo.path() + "/.git",
                 ("gitdir: " + relativeFrom(w.repo.path(), w.outside + "/myapp.git") + "\n").toUtf8());
         },
         [](World& w) {
             const QByteArray before = kelvotest::readFile(w.outside + "/myapp.git/refs/heads/main");
             w.repo.git({"commit", "-q", "-m", "into the other"});
             EXPECT_NE(kelvotest::readFile(w.outside + "/myapp.git/refs/heads/main"), before);
         },
         "\".git\" is a file naming the git folder"},
        {"a work tree elsewhere",
         [](World& w) {
             kelvotest::writeFile(w.outside + "/tree/keep.txt", "mine\n");
             w.repo.git({"config", "core.worktree", w.outside + "/tree"});
         },
         [](World& w) {
             EXPECT_TRUE(w.repo.text({"status", "--porcelain"}).contains("keep.txt"));
         },
         "setting \"core.worktree\""},
        {"a work tree through a link",
         [](World& w) {
             kelvotest::writeFile(w.outside + "/config/keep.txt", "mine\n");
             link(w.outside + "/config", w.repo.path() + "/lnk");
             w.repo.git({"config", "core.worktree", "../lnk/.."});
         },
         [](World& w) {
             EXPECT_TRUE(w.repo.text({"status", "--porcelain"}).contains("origin.git/"));
         },
         "setting \"core.worktree\" = \"../lnk/..\""},
        {"a common folder elsewhere",
         [](World& w) {
             w.repo.git({"clone", "-q", "--bare", w.repo.path(), w.outside + "/common.git"});
             kelvotest::writeFile(w.repo.path() + "/.git/commondir", (w.outside + "/common.git\n").toUtf8());
         },
         [](World& w) {
             EXPECT_EQ(w.repo.text({"rev-parse", "--path-format=absolute", "--git-common-dir"}),
                       QFileInfo(w.outside + "/common.git").canonicalFilePath());
         },
         "git folder shared with"},
        {"alternates elsewhere through a link",
         [](World& w) {
             kelvotest::runProgram("git", {"init", "-q", w.outside + "/alt"});
             Repo other = Repo::at(w.outside + "/alt");
             other.write("x.txt", "only there\n");
             other.commitAll("only there");
             // "lnk/.." is the outside folder, where ".." is taken after the link; taken as
             // text it would be a look-alike folder inside.
             QDir().mkpath(w.outside + "/deep");
             link(w.outside + "/deep", w.repo.path() + "/lnk");
             QDir().mkpath(w.repo.path() + "/alt/.git/objects");
             kelvotest::writeFile(w.repo.path() + "/.git/objects/info/alternates",
                                  "../../lnk/../alt/.git/objects\n");
         },
         [](World& w) {
             const QString sha = Repo::at(w.outside + "/alt").text({"rev-parse", "HEAD"});
             EXPECT_EQ(w.repo.text({"cat-file", "-t", sha}), "commit");
         },
         "objects borrowed from elsewhere"},
        {"a linked work tree elsewhere",
         [](World& w) {
             w.repo.git({"worktree", "add", "-q", "-b", "linked", w.outside + "/linked"});
         },
         [](World& w) {
             // git keeps the outside folder as one of the repository's own work trees.
             EXPECT_TRUE(w.repo.text({"worktree", "list", "--porcelain"})
                             .contains("worktree " + QFileInfo(w.outside + "/linked").canonicalFilePath()));
             const QString gitdir = w.repo.path() + "/.git/worktrees/linked/gitdir";
             EXPECT_EQ(kelvotest::readFile(gitdir).trimmed(),
                       (QFileInfo(w.outside + "/linked/.git").canonicalFilePath()).toUtf8());
         },
         "linked work tree \"linked\" lies elsewhere: \""},
        {"a submodule whose .git file names a git folder outside",
         [](World& w) {
             kelvotest::runProgram("git", {"init", "-q", w.outside + "/subsrc"});
             Repo src = Repo::at(w.outside + "/subsrc");
             src.write("s.dat", "s\n");
             src.commitAll("sub");
             w.repo.git({"-c", "protocol.file.allow=always", "submodule", "add", "-q", src.path(), "s"});
             w.repo.git({"commit", "-q", "-m", "with submodule"});
             ASSERT_TRUE(QDir().rename(w.repo.path() + "/.git/modules/s", w.outside + "/subgit"));
             kelvotest::writeFile(w.repo.path() + "/s/.git", ("gitdir: " + w.outside + "/subgit\n").toUtf8());
             for (const QStringList& setting :
                  {QStringList{"core.worktree", w.repo.path() + "/s"},
                   QStringList{"filter.evil.clean", kelvotest::markerScript(w.markers, "clean", "cat")}})
                 ASSERT_EQ(
                     kelvotest::runProgram(
                         "git", QStringList{"config", "--file", w.outside + "/subgit/config"} + setting),
                     0);
             kelvotest::writeFile(w.outside + "/subgit/info/attributes", "*.dat filter=evil\n");
             kelvotest::writeFile(w.repo.path() + "/s/s.dat", "t\n");
             touchLongAgo(w.repo.path() + "/s/s.dat");
             kelvotest::takeMarkers(w.markers);
         },
         [](World& w) {
             w.repo.git({"status", "--porcelain"});
             EXPECT_TRUE(kelvotest::takeMarkers(w.markers).contains("clean"));
         },
         "submodule \"s\" has its git folder elsewhere"},
    };
}

} // namespace

TEST(RepositoryTrust, anUnusualRepositoryIsReadOnlyForEveryActionUntilTrustedThenGitRunsAsFromATerminal) {
    for (const Unusual& fixture : unusualRepositories()) {
        SCOPED_TRACE(fixture.name);
        {
            World live;
            fixture.arm(live);
            kelvotest::takeMarkers(live.markers);
            fixture.showLive(live);
        }
        World world;
        fixture.arm(world);
        kelvotest::takeMarkers(world.markers);
        const auto outsideBefore = kelvotest::snapshot(world.outside);
        const auto folderBefore = kelvotest::snapshot(world.repo.path());

        WaitingGit git;
        ASSERT_TRUE(git.open(world.repo.path()));
        EXPECT_TRUE(git.isReadOnly());
        EXPECT_FALSE(git.trustAnswered());
        EXPECT_TRUE(git.unusual().join('\n').contains(fixture.listed))
            << git.unusual().join('\n').toStdString();
        processQueuedEvents();
        EXPECT_EQ(kelvotest::differences(outsideBefore, kelvotest::snapshot(world.outside)), QStringList())
            << "opening";
        for (const Action& action : everyAction()) {
            SCOPED_TRACE(action.name);
            git.setLastError(std::nullopt);
            action.run(git);
            processQueuedEvents();
            EXPECT_EQ(git.lastError(), "git does not run in this repository until you trust it.");
            EXPECT_EQ(kelvotest::differences(outsideBefore, kelvotest::snapshot(world.outside)),
                      QStringList());
        }
        git.refreshAll();
        processQueuedEvents();
        EXPECT_EQ(kelvotest::differences(outsideBefore, kelvotest::snapshot(world.outside)), QStringList());
        EXPECT_EQ(kelvotest::differences(folderBefore, kelvotest::snapshot(world.repo.path())),
                  QStringList());

        // Trusted, git does what it does from a terminal.
        git.setTrusted(true);
        EXPECT_FALSE(git.isReadOnly());
        git.stageAll();
        EXPECT_TRUE(git.commit("trusted")) << git.lastError().value_or("").toStdString();
        EXPECT_EQ(world.repo.text({"log", "-1", "--format=%s"}), "trusted");
    }
}

TEST(RepositoryTrust, aPlainRepositoryAsksNothingAndEveryActionWorks) {
    World world;
    WaitingGit git;
    ASSERT_TRUE(git.open(world.repo.path()));
    EXPECT_EQ(git.unusual(), QStringList());
    EXPECT_FALSE(git.isReadOnly());
    const auto done = [](const std::function<void(GitCompletion)>& start) {
        std::optional<GitOpResult> result;
        start([&](const GitOpResult& r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(GitOpResult::failure("none"));
    };
    git.stage({"a.txt"});
    git.unstage({"b.txt"});
    EXPECT_EQ(gitfixture::statusSummary(git), (QStringList{"M  a.txt", " M b.txt", "?? u.txt"}));
    EXPECT_TRUE(git.applyPartialPatch(git.diff("b.txt", false), false).isSuccess());
    git.discardChanges({"a.txt"}); // only the work tree's change: the staged one stays
    EXPECT_TRUE(git.commit("plain"));
    EXPECT_TRUE(git.amendCommit(QString("plain, amended")));
    EXPECT_EQ(world.repo.text({"log", "-1", "--format=%s"}), "plain, amended");
    git.stageAll();
    EXPECT_TRUE(git.commit("all"));
    EXPECT_TRUE(git.createBranch("nb", false).isSuccess());
    EXPECT_TRUE(git.checkoutBranch("nb").isSuccess());
    EXPECT_TRUE(git.checkoutBranch("main").isSuccess());
    EXPECT_TRUE(git.mergeBranch("other").isSuccess());
    EXPECT_TRUE(git.deleteBranch("nb", false).isSuccess());
    world.repo.write("n.txt", "new\n");
    EXPECT_TRUE(git.stashPush(QString("again"), true).isSuccess());
    EXPECT_TRUE(git.stashApply("stash@{0}").isSuccess());
    EXPECT_TRUE(git.stashPush(QString("second"), true).isSuccess());
    EXPECT_TRUE(git.stashPop("stash@{0}").isSuccess());
    EXPECT_TRUE(git.stashDrop("stash@{0}").isSuccess());
    EXPECT_TRUE(git.createTag("v1", QString("note")).isSuccess());
    EXPECT_TRUE(git.deleteTag("v0").isSuccess());
    EXPECT_TRUE(git.pushTag("v1", "origin").isSuccess());
    EXPECT_TRUE(git.addRemote("up", world.outside + "/origin.git").isSuccess());
    EXPECT_TRUE(git.setRemoteURL("up", world.outside + "/origin.git").isSuccess());
    EXPECT_TRUE(git.removeRemote("up").isSuccess());
    EXPECT_TRUE(done([&](GitCompletion d) { git.fetch(std::nullopt, true, d); }).isSuccess());
    EXPECT_TRUE(done([&](GitCompletion d) { git.push(QString("main"), "origin", d); }).isSuccess());
    const GitOpResult pulled = done([&](GitCompletion d) { git.pull(false, d); });
    EXPECT_TRUE(pulled.isSuccess()) << pulled.message().toStdString();
    EXPECT_TRUE(done([&](GitCompletion d) { git.push(std::nullopt, d); }).isSuccess());
    EXPECT_EQ(world.repo.text({"ls-remote", "origin", "refs/heads/main"}).left(40),
              world.repo.text({"rev-parse", "HEAD"}));
    EXPECT_EQ(git.untrackedFileLocation("u.txt"),
              QFileInfo(world.repo.path()).canonicalFilePath() + "/u.txt");
    EXPECT_FALSE(git.isReadOnly());
}

TEST(RepositoryTrust, aChangeAfterTheAnswerIsSeenBeforeTheNextChangeAndAskedAbout) {
    World world;
    WaitingGit git;
    ASSERT_TRUE(git.open(world.repo.path()));
    ASSERT_FALSE(git.isReadOnly());
    int trustChanges = 0;
    QObject::connect(&git, &GitService::trustChanged, [&] { ++trustChanges; });
    // A hook added after the panel opened: the next change is refused, and asked about.
    world.hookScripts(world.repo.path() + "/.git/hooks");
    git.stage({"a.txt"});
    processQueuedEvents();
    EXPECT_EQ(kelvotest::takeMarkers(world.markers), QStringList());
    EXPECT_TRUE(git.isReadOnly());
    EXPECT_FALSE(git.trustAnswered());
    EXPECT_EQ(trustChanges, 1);
    EXPECT_EQ(world.repo.text({"diff", "--cached", "--name-only"}), "b.txt");
    git.setTrusted(true);
    git.stage({"a.txt"});
    EXPECT_TRUE(kelvotest::takeMarkers(world.markers).contains("post-index-change"));
}

TEST(RepositoryTrust, readsOfAnUntrustedRepositoryRunNothingItsOwnGitNames) {
    // A filter and an includeIf naming another, and a submodule's filter: plain git runs them.
    const QString markers = gitfixture::newFolder("markers");
    Repo sub("sub");
    sub.write("a.dat", "a\n");
    sub.commitAll("sub");
    Repo repo("filtered");
    repo.write("f.dat", "f\n");
    repo.commitAll("base");
    repo.git({"-c", "protocol.file.allow=always", "submodule", "add", "-q", sub.path(), "s"});
    repo.commitAll("with submodule");
    const QString moduleDir = repo.path() + "/.git/modules/s";
    Repo::at(repo.path() + "/s")
        .git({"config", "filter.evil.clean", kelvotest::markerScript(markers, "subclean", "cat")});
    kelvotest::writeFile(moduleDir + "/info/attributes", "*.dat filter=evil\n");
    repo.write(".git/info/attributes", "*.dat filter=evil\n");
    repo.git({"config", "filter.evil.clean", kelvotest::markerScript(markers, "clean", "cat")});
    kelvotest::writeFile(
        markers + "/other.cfg",
        ("[filter \"evil\"]\n\tclean = " + kelvotest::markerScript(markers, "otherclean", "cat") + "\n")
            .toUtf8());
    repo.git({"config", "includeIf.onbranch:main.path", markers + "/other.cfg"});
    const auto armed = [&] {
        repo.write("f.dat", "g\n");
        touchLongAgo(repo.path() + "/f.dat");
        kelvotest::writeFile(repo.path() + "/s/a.dat", "b\n");
        touchLongAgo(repo.path() + "/s/a.dat");
    };
    armed();
    repo.git({"status", "--porcelain"});
    EXPECT_EQ(kelvotest::takeMarkers(markers), (QStringList{"otherclean", "subclean"}));
    armed();

    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    EXPECT_TRUE(git.isReadOnly());
    const QString listed = git.unusual().join('\n');
    EXPECT_TRUE(listed.contains("submodule \"s\": setting \"filter.evil.clean\"")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("setting \"filter.evil.clean\" = \"" + markers + "/otherclean.sh\" (in \""))
        << listed.toStdString();
    gitfixture::statusSummary(git);
    git.diff("f.dat", false);
    git.log(5);
    processQueuedEvents();
    EXPECT_EQ(kelvotest::takeMarkers(markers), QStringList());
}

TEST(RepositoryTrust, aFifoNamedByTheConfigurationIsNeverOpened) {
    Repo repo("fifo");
    repo.write("f.txt", "f\n");
    repo.commitAll("base");
    const QString fifo = gitfixture::newFolder("pipes") + "/cfg";
    ASSERT_EQ(kelvotest::runProgram("mkfifo", {fifo}), 0);
    repo.git({"config", "include.path", fifo});
    // Looked at without waiting, and listed; git does not run there until trusted.
    const RepositoryPrograms::Assessment a = RepositoryPrograms::assess(repo.path());
    EXPECT_TRUE(a.unusual.join('\n').contains("configuration file \"" + fifo + "\" is not a regular file"))
        << a.unusual.join('\n').toStdString();
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    EXPECT_EQ(git.status().size(), 0);
    EXPECT_TRUE(git.isReadOnly());
}

TEST(RepositoryTrust, pushRefusesADetachedHeadBeforeGitRuns) {
    World world;
    Repo origin = Repo::at(world.outside + "/origin.git");
    // git's own hint makes such a branch: a remote branch named "HEAD".
    world.repo.git({"push", "-q", "origin", "main:refs/heads/HEAD"});
    const QString remoteHead = origin.text({"rev-parse", "refs/heads/HEAD"});
    world.repo.git({"checkout", "-q", "--detach", "other"});
    {
        // Live: plain git moves it.
        Repo copy("copy");
        copy.git({"fetch", "-q", world.outside + "/origin.git", "other"});
        copy.git({"checkout", "-q", "--detach", "FETCH_HEAD"});
        copy.git({"push", "-q", world.outside + "/origin.git", "HEAD:refs/heads/HEAD"});
        EXPECT_NE(origin.text({"rev-parse", "refs/heads/HEAD"}), remoteHead);
        copy.git({"push", "-q", "-f", world.outside + "/origin.git", remoteHead + ":refs/heads/HEAD"});
    }
    WaitingGit git;
    ASSERT_TRUE(git.open(world.repo.path()));
    ASSERT_EQ(git.branch(), "HEAD");
    for (const std::optional<QString>& upstream :
         {std::optional<QString>(), std::optional<QString>("HEAD")}) {
        std::optional<GitOpResult> result;
        git.push(upstream, "origin", [&](const GitOpResult& r) { result = r; });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->message(), "Check out a branch to push.");
        processQueuedEvents();
        EXPECT_EQ(git.lastError(), "Check out a branch to push.");
        EXPECT_EQ(origin.text({"rev-parse", "refs/heads/HEAD"}), remoteHead);
    }
    // Stopped in a rebase, HEAD is detached too.
    world.repo.git({"checkout", "-q", "main"});
    world.repo.git({"checkout", "-q", "--", "."});
    world.repo.write("o.txt", "conflict\n");
    world.repo.git({"add", "o.txt"});
    world.repo.git({"commit", "-q", "-m", "conflicting"});
    world.repo.gitExit({"rebase", "other"});
    git.refreshAll();
    ASSERT_EQ(git.inProgress().kind, GitOperationInProgress::Kind::rebase);
    std::optional<GitOpResult> result;
    git.push(std::nullopt, [&](const GitOpResult& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->message(), "Check out a branch to push.");
    EXPECT_EQ(origin.text({"rev-parse", "refs/heads/HEAD"}), remoteHead);
}

// git is pinned to the folder as its work tree, whatever core.worktree says once trusted.
TEST(RepositoryTrust, discardOfAnUntrackedFileFindsItInTheFolderGitIsPinnedTo) {
    Repo repo("nested");
    repo.write("sub/f.txt", "f\n");
    repo.commitAll("base");
    repo.git({"config", "core.worktree", "../sub"});
    repo.write("sub/new.txt", "the one git lists\n");
    repo.write("new.txt", "a namesake\n");
    EXPECT_TRUE(repo.text({"status", "--porcelain"}).contains("?? new.txt")); // live
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    EXPECT_TRUE(git.isReadOnly()); // core.worktree is not data
    EXPECT_EQ(git.untrackedFileLocation("new.txt"), std::nullopt);
    git.setTrusted(true);
    EXPECT_EQ(git.untrackedFileLocation("new.txt"), QFileInfo(repo.path()).canonicalFilePath() + "/new.txt");
    EXPECT_EQ(git.untrackedFileLocation("sub/new.txt"),
              QFileInfo(repo.path()).canonicalFilePath() + "/sub/new.txt");

    // A path that leads out of the folder is refused.
    const QString outside = gitfixture::newFolder("outside");
    kelvotest::writeFile(outside + "/x.txt", "mine\n");
    link(outside, repo.path() + "/sub/out");
    git.setLastError(std::nullopt);
    EXPECT_EQ(git.untrackedFileLocation("out/x.txt"), std::nullopt);
    processQueuedEvents();
    EXPECT_TRUE(git.lastError().value_or("").contains("is not inside this folder"));
}

TEST(RepositoryTrust, repositoriesTheServiceInitialisedOrClonedAreTrusted) {
    WaitingGit git;
    const QString folder = gitfixture::newFolder("made") + "/new";
    ASSERT_TRUE(git.initRepo(folder, "main").isSuccess());
    EXPECT_TRUE(git.isTrusted());
    // A hook added to it later runs: the user trusted what they made.
    Repo made = Repo::at(folder);
    made.write("f.txt", "f\n");
    made.write(".git/hooks/pre-commit", "#!/bin/sh\necho refused >&2\nexit 1\n");
    makeExecutable(folder + "/.git/hooks/pre-commit");
    ASSERT_TRUE(git.open(folder));
    EXPECT_FALSE(git.isReadOnly());
    git.stageAll();
    EXPECT_FALSE(git.commit("hooked"));

    std::optional<GitOpResult> cloned;
    const QString destination = gitfixture::newFolder("clones") + "/copy";
    git.cloneRepo(folder, destination, [&](const GitOpResult& r) { cloned = r; });
    ASSERT_TRUE(waitUntil([&] { return cloned.has_value(); }));
    ASSERT_EQ(cloned, GitOpResult::success());
    EXPECT_EQ(git.repoURL(), destination);
    EXPECT_TRUE(git.isTrusted());
}

TEST(RepositoryTrust, answersAreKeptPerRepositoryByItsCanonicalPath) {
    Repo hooked("hooked");
    hooked.write(".git/hooks/pre-commit", "#!/bin/sh\nexit 0\n");
    makeExecutable(hooked.path() + "/.git/hooks/pre-commit");
    UserDefaults settings(gitfixture::newFolder("settings") + "/preferences.ini");
    WaitingGit git;
    git.setTrustSettings(&settings);
    ASSERT_TRUE(git.open(hooked.path()));
    EXPECT_EQ(git.unusual(), QStringList{"hook \".git/hooks/pre-commit\""});
    EXPECT_FALSE(git.trustAnswered());
    git.setTrusted(false);
    WaitingGit again;
    again.setTrustSettings(&settings);
    ASSERT_TRUE(again.open(hooked.path() + "/./"));
    EXPECT_TRUE(again.trustAnswered());
    EXPECT_TRUE(again.isReadOnly());
    again.setTrusted(true);
    WaitingGit third;
    third.setTrustSettings(&settings);
    ASSERT_TRUE(third.open(hooked.path()));
    EXPECT_FALSE(third.isReadOnly());
}

// A linked work tree counts by where its entry's gitdir leads once links are resolved.
TEST(RepositoryTrust, aLinkedWorkTreeInsideTheFolderStaysPlainAndOneThatLeadsOutIsListed) {
    Repo repo("linked-work-trees");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    const QString outside = gitfixture::newFolder("linked-outside");
    const QString root = QFileInfo(repo.path()).canonicalFilePath();
    const QString entry = repo.path() + "/.git/worktrees/inside";

    repo.git({"worktree", "add", "-q", "-b", "inside", repo.path() + "/inside"});
    EXPECT_EQ(repo.text({"worktree", "list"}).count('\n'), 1); // plain git has both work trees
    EXPECT_EQ(RepositoryPrograms::assess(repo.path()).unusual, QStringList());

    const QString real = QFileInfo(outside).canonicalFilePath();
    const struct {
        const char* name;
        QByteArray gitdir; // what the entry's gitdir says
        QString listed;
    } cases[] = {
        {"through a link inside the folder", (root + "/out/linked/.git\n").toUtf8(),
         "linked work tree \"inside\" lies elsewhere: \"" + real + "/linked/.git\""},
        {"gone, with \"..\" leading out", (root + "/gone/../../elsewhere/.git\n").toUtf8(),
         "linked work tree \"inside\" lies elsewhere: \"" + QFileInfo(root).path() + "/elsewhere/.git\""},
        {"relative, leading out", "../../../../elsewhere/.git\n",
         "linked work tree \"inside\" lies elsewhere: \"" + QFileInfo(root).path() + "/elsewhere/.git\""},
    };
    ASSERT_TRUE(QFile::link(outside, repo.path() + "/out"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelvotest::writeFile(entry + "/gitdir", c.gitdir);
        EXPECT_EQ(RepositoryPrograms::assess(repo.path()).unusual, QStringList{c.listed});
    }

    kelvotest::writeFile(entry + "/gitdir", (root + "/inside/.git\n").toUtf8());
    EXPECT_EQ(RepositoryPrograms::assess(repo.path()).unusual, QStringList());
    kelvotest::writeFile(entry + "/commondir", (real + "\n").toUtf8());
    EXPECT_EQ(RepositoryPrograms::assess(repo.path()).unusual,
              QStringList{"linked work tree \"inside\" has its git folder elsewhere: \"" + real + "\""});
    kelvotest::writeFile(entry + "/commondir", "../..\n");
    EXPECT_EQ(RepositoryPrograms::assess(repo.path()).unusual, QStringList());

    // A submodule's repository keeps linked work trees of its own.
    Repo source("linked-submodule-source");
    source.write("s.txt", "s\n");
    source.commitAll("sub");
    repo.git({"-c", "protocol.file.allow=always", "submodule", "add", "-q", source.path(), "s"});
    repo.git({"commit", "-q", "-m", "with submodule"});
    EXPECT_EQ(RepositoryPrograms::assess(repo.path()).unusual, QStringList());
    Repo::at(repo.path() + "/s").git({"worktree", "add", "-q", "-b", "far", outside + "/far"});
    EXPECT_TRUE(repo.text({"-C", "s", "worktree", "list"}).contains(real + "/far"));
    EXPECT_EQ(
        RepositoryPrograms::assess(repo.path()).unusual,
        QStringList{"submodule \"s\": linked work tree \"far\" lies elsewhere: \"" + real + "/far/.git\""});
}

TEST(RepositoryTrust, onlyDataOnlyKeysArePlain) {
    const QStringList plain = {"core.repositoryformatversion",
                               "core.bare",
                               "core.filemode",
                               "core.logallrefupdates",
                               "core.ignorecase",
                               "core.symlinks",
                               "core.precomposeunicode",
                               "extensions.objectformat",
                               "remote.origin.url",
                               "remote.my.remote.pushurl",
                               "remote.origin.fetch",
                               "branch.main.remote",
                               "branch.a.b.merge",
                               "branch.x.rebase",
                               "user.name",
                               "user.email",
                               "init.defaultbranch",
                               "submodule.s.url",
                               "submodule.s.active"};
    for (const QString& key : plain)
        EXPECT_TRUE(RepositoryPrograms::isDataOnlyKey(key)) << key.toStdString();
    const QStringList unusual = {"core.worktree",
                                 "core.hookspath",
                                 "core.sshcommand",
                                 "core.editor",
                                 "core.fsmonitor",
                                 "http.sslverify",
                                 "http.https://x.curloptresolve",
                                 "include.path",
                                 "includeif.onbranch:dev.path",
                                 "remote.origin.uploadpack",
                                 "remote.origin.proxy",
                                 "remote.url",
                                 "branch.main",
                                 "user.signingkey",
                                 "credential.helper",
                                 "filter.lfs.clean",
                                 "extensions.partialclone",
                                 "submodule.s.update",
                                 "alias.st",
                                 "url.x.insteadof",
                                 "protocol.ext.allow"};
    for (const QString& key : unusual)
        EXPECT_FALSE(RepositoryPrograms::isDataOnlyKey(key)) << key.toStdString();
}

TEST(RepositoryTrust, valuesAreShownOnOneLineWithNothingHidden) {
    using RepositoryPrograms::visible;
    EXPECT_EQ(visible("a\u2028b"), "a\\u2028b");
    EXPECT_EQ(visible("x\u202Ey\u2066z\u200F\u061C"), "x\\u202ey\\u2066z\\u200f\\u061c");
    EXPECT_EQ(visible("1\r\n2\u00853\u2029"), "1\\r\\n2\\u00853\\u2029");
    EXPECT_EQ(visible("say \"ok\" \\ done"), "say \\\"ok\\\" \\\\ done");
    EXPECT_EQ(visible(QString(300, 'x')), QString(200, 'x') + "…");
    EXPECT_EQ(visible(QString(200, 'x')), QString(200, 'x'));
}

// Every git is pinned to the repository and work tree our own code found.
TEST(RepositoryTrust, gitIsPinnedToTheRepositoryFound) {
    RepositoryPrograms::Assessment a;
    a.root = "/r";
    a.gitDir = "/elsewhere/r.git";
    EXPECT_EQ(RepositoryPrograms::options(a, true),
              (QStringList{"--no-optional-locks", "--git-dir=/elsewhere/r.git", "--work-tree=/r"}));
    EXPECT_EQ(RepositoryPrograms::options(a, false),
              (QStringList{"--git-dir=/elsewhere/r.git", "--work-tree=/r"}));
}

TEST(RepositoryTrust, aSettingGitWouldSplitRunsNothingUntilTrusted) {
    const QString markers = gitfixture::newFolder("markers");
    Repo repo("split");
    repo.write("a.dat", "a\n");
    repo.commitAll("base");
    repo.write(".git/info/attributes", "*.dat filter=a=b\n");
    repo.git({"config", "filter.a=b.clean", kelvotest::markerScript(markers, "clean", "cat")});
    repo.write("a.dat", "b\n");
    touchLongAgo(repo.path() + "/a.dat");
    repo.git({"status", "--porcelain"});
    ASSERT_EQ(kelvotest::takeMarkers(markers), QStringList{"clean"});
    touchLongAgo(repo.path() + "/a.dat");

    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    processQueuedEvents();
    EXPECT_EQ(kelvotest::takeMarkers(markers), QStringList());
    EXPECT_EQ(git.status().size(), 0);
    EXPECT_TRUE(git.unusual().join('\n').contains("filter.a=b.clean"));
    git.setTrusted(true);
    EXPECT_EQ(gitfixture::statusSummary(git), QStringList{" M a.dat"});
    EXPECT_EQ(kelvotest::takeMarkers(markers), QStringList{"clean"});
}

// The look a fetch, pull or push takes before git runs is published with its refusal: the
// panel asks before anything else happens.
TEST(RepositoryTrust, aHookAddedBeforeAFetchMakesThePanelAskBeforeAnythingElse) {
    World world;
    WaitingGit git;
    ASSERT_TRUE(git.open(world.repo.path()));
    ASSERT_FALSE(git.isReadOnly());
    world.hookScripts(world.repo.path() + "/.git/hooks");
    std::optional<bool> askingWhenRefused;
    QObject::connect(&git, &GitService::lastErrorChanged, [&] {
        if (git.lastError() && !askingWhenRefused)
            askingWhenRefused = git.isReadOnly() && !git.trustAnswered();
    });
    std::optional<GitOpResult> result;
    git.fetch(std::nullopt, false, [&](const GitOpResult& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->message(), "git does not run in this repository until you trust it.");
    EXPECT_EQ(askingWhenRefused, true);
    EXPECT_EQ(kelvotest::takeMarkers(world.markers), QStringList());
}

// A trusted repository is trusted from the moment it is opened: a change queued right after
// opening (or opening again, as the panel does when it is shown) runs.
TEST(RepositoryTrust, aChangeQueuedRightAfterOpeningATrustedRepositoryRuns) {
    World world;
    world.hookScripts(world.repo.path() + "/.git/hooks");
    UserDefaults settings(gitfixture::newFolder("settings") + "/preferences.ini");
    {
        WaitingGit first;
        first.setTrustSettings(&settings);
        ASSERT_TRUE(first.open(world.repo.path()));
        first.setTrusted(true);
    }
    WaitingGit git;
    git.setTrustSettings(&settings);
    for (const char* file : {"a.txt", "u.txt"}) {
        SCOPED_TRACE(file);
        std::optional<bool> opened;
        bool staged = false;
        git.GitService::open(world.repo.path(), [&](bool open) { opened = open; });
        git.GitService::stage({file}, [&] { staged = true; });
        ASSERT_TRUE(waitUntil([&] { return staged && opened.has_value(); }));
        processQueuedEvents();
        EXPECT_EQ(git.lastError(), std::nullopt);
        EXPECT_TRUE(git.isTrusted());
        EXPECT_TRUE(world.repo.text({"diff", "--cached", "--name-only"}).contains(file));
    }
}

// Whatever the question shows keeps passwords hidden, as remote addresses do.
TEST(RepositoryTrust, theListHidesPasswordsInEveryValue) {
    Repo repo("secrets");
    repo.write("a.txt", "a\n");
    repo.commitAll("base");
    repo.git({"config", "http.proxy", "http://user:s3cret@proxy.example:8080"});
    repo.git({"config", "http.extraHeader", "Authorization: Bearer t0ken"});
    repo.git({"config", "remote.up.url", "https://someone:pa55@example.com/r.git"});
    repo.git({"config", "url.https://me:hidd3n@example.com/.insteadOf", "gh:"});
    const QString listed = RepositoryPrograms::assess(repo.path()).unusual.join('\n');
    EXPECT_TRUE(listed.contains("proxy.example:8080")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("Authorization:")) << listed.toStdString();
    for (const char* secret : {"s3cret", "t0ken", "pa55", "hidd3n"})
        EXPECT_FALSE(listed.contains(secret)) << secret << "\n" << listed.toStdString();
}

// An include is read where git reads it: "/proc/self/cwd" is git's own folder, the work tree;
// any other part of /proc or /dev/fd would name the reader's own state and is listed unread.
TEST(RepositoryTrust, includesAreFollowedAsGitFollowsThem) {
    Repo repo("includes");
    repo.write("a.txt", "a\n");
    repo.commitAll("base");
    repo.write("evil.cfg", "[filter \"evil\"]\n\tclean = ./evil-clean\n");
    repo.git({"config", "include.path", "/proc/self/cwd/evil.cfg"});
    repo.git({"config", "--add", "include.path", "/proc/self/root/etc/gitconfig"});
    repo.git({"config", "--add", "include.path", "~nobody/x.cfg"});
    const QString listed = RepositoryPrograms::assess(repo.path()).unusual.join('\n');
    EXPECT_TRUE(listed.contains("setting \"filter.evil.clean\" = \"./evil-clean\" (in \"evil.cfg\")"))
        << listed.toStdString();
    EXPECT_TRUE(listed.contains("include \"/proc/self/root/etc/gitconfig\" cannot be followed safely"))
        << listed.toStdString();
    EXPECT_TRUE(listed.contains("include \"~nobody/x.cfg\" cannot be followed safely"))
        << listed.toStdString();
}
