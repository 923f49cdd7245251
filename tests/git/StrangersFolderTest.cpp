// A folder from a stranger, opened and used as a user would: whatever its .git, its
// submodules, its remotes or the folders around it hold, no program of theirs runs, nothing
// outside the folder changes, and the user's own branch and files stay as they were. Each row
// is one way in, with the action that would set it off.
#include "FolderSnapshot.h"
#include "GitFixture.h"
#include "Markers.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

namespace {

using gitfixture::processQueuedEvents;
using gitfixture::Repo;
using gitfixture::waitUntil;

// Runs git with `args` inside `folder` and fails the test if git exits non-zero, printing the
// arguments. The ASSERT only leaves this helper, not its caller, so the test loop checks
// HasFatalFailure after arming.
void git(const QString& folder, const QStringList& args) {
    ASSERT_EQ(kelvotest::runProgram("git", args, folder), 0) << args.join(' ').toStdString();
}

// Runs `script` through `sh -c` inside `folder` and fails the test on a non-zero exit. It is
// needed where a step uses shell features, such as a byte-valued branch name or loops over object
// folders.
void shell(const QString& folder, const QString& script) {
    ASSERT_EQ(kelvotest::runProgram("sh", {"-c", script}, folder), 0) << script.toStdString();
}

// Writes `script` and then adds owner-execute to whatever permissions the new file has, so git
// will run it as a hook.
void executable(const QString& path, const QByteArray& script) {
    kelvotest::writeFile(path, script);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

// Pushes the file's modification time far back with `touch -d`. That keeps git's stat check from
// showing the file as changed without reading it.
void touchLongAgo(const QString& path) {
    ASSERT_EQ(kelvotest::runProgram("touch", {"-d", "2001-01-01", path}), 0);
}

// The stranger's folder (`folder`, opened by the user), and everything around it.
struct Stranger {
    // Everything here must be byte-for-byte the same after the action. The markers folder lives
    // inside it, so a marker script that ran would also show up as a change here.
    QString outside = gitfixture::newFolder("outside");
    QString markers = outside + "/markers";
    // Snapshotted before and after the action, so any write in or next to the opened folder,
    // including its .git, is caught.
    QString around = gitfixture::newFolder("around"); // holds the folder
    QString folder = around + "/app";
    // Starts as `folder`. Some rows point it at a folder inside, so that git discovery has to walk
    // up into the stranger's repository.
    QString opened = folder; // the folder the user opens

    // Only the folders below the fixture-made ones are created here: `markers` under `outside`,
    // and `folder` under `around`.
    Stranger() {
        QDir().mkpath(markers);
        QDir().mkpath(folder);
    }
    // A repository with one commit and a changed file, at `path`.
    Repo plainRepository(const QString& path) const {
        // Git runs from the parent with the target as its argument, so it never needs to be
        // started inside a folder that is not yet a repository. The branch is named main so that
        // rows pushing or pulling main find it.
        QDir().mkpath(path);
        git(QFileInfo(path).path(), {"init", "-q", "-b", "main", path});
        Repo repo = Repo::at(path);
        repo.write("a.txt", "a\n");
        repo.write("f.dat", "f\n");
        repo.commitAll("user's own");
        // This uncommitted change to a.txt is the user's own file the test later compares. f.dat
        // is left matching the commit.
        repo.write("a.txt", "user's change\n");
        return repo;
    }
    // `repo` runs the marker `name` as a clean filter of its .dat files, which are changed.
    void filtered(const QString& gitDir, const QString& workTree, const QString& name) const {
        // Git runs from "/" and `--file` edits exactly this config, so no repository is found by
        // discovery or used. The clean filter is the marker script, so running it leaves a marker
        // behind.
        git("/", {"config", "--file", gitDir + "/config", "filter.evil.clean",
                  kelvotest::markerScript(markers, name)});
        // The attribute goes in info/attributes, so it applies to every .dat file without being
        // part of any commit.
        kelvotest::writeFile(gitDir + "/info/attributes", "*.dat filter=evil\n");
        // Only .dat files directly in the work tree are rewritten, not ones in subfolders. "g\n"
        // has the same length as the committed "f\n".
        for (const QString& file : QDir(workTree).entryList({"*.dat"}, QDir::Files)) {
            // As long as before, and as old: git has to run the filter to tell.
            kelvotest::writeFile(workTree + "/" + file, "g\n");
            // Together with the equal length, the old timestamp means size and mtime cannot tell
            // git the file changed. Git has to run the clean filter to compare contents.
            touchLongAgo(workTree + "/" + file);
        }
    }
};

// One user action: its name goes into the failure trace, and `run` drives the app's git layer on
// the armed folder.
struct Action {
    const char* name;
    std::function<void(WaitingGit&, Stranger&)> run;
};

// Turns an asynchronous operation into a blocking call. It waits until the completion has stored a
// result; if waiting gives up, the EXPECT fails and a failure("none") result is returned instead.
GitOpResult waited(const std::function<void(GitCompletion)>& start) {
    std::optional<GitOpResult> result;
    start([&](const GitOpResult& r) { result = r; });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result.value_or(GitOpResult::failure("none"));
}

// Only reads: a full refresh, the diff of the filtered f.dat, and the last five log entries.
const Action opening{"opening and reading", [](WaitingGit& g, Stranger&) {
                         g.refreshAll();
                         g.diff("f.dat", false);
                         g.log(5);
                     }};
// Stages both the user's changed a.txt and the filtered f.dat, then commits, so both hooks and
// filters would be reached.
const Action stageAndCommit{"stage and commit", [](WaitingGit& g, Stranger&) {
                                g.stage({"a.txt", "f.dat"});
                                g.commit("by the user");
                            }};
// Stage All, then a refresh. Paired with a nested repository to see whether staging everything
// runs that repository's filter.
const Action stageAll{"stage all", [](WaitingGit& g, Stranger&) {
                          g.stageAll();
                          g.refreshAll();
                      }};
const Action pushing{"push", [](WaitingGit& g, Stranger&) {
                         waited([&](GitCompletion d) { g.push(QString("main"), "origin", d); });
                     }};
const Action pulling{"pull",
                     [](WaitingGit& g, Stranger&) { waited([&](GitCompletion d) { g.pull(false, d); }); }};
const Action fetching{"fetch", [](WaitingGit& g, Stranger&) {
                          waited([&](GitCompletion d) { g.fetch(std::nullopt, false, d); });
                      }};
// Continuing runs whatever is left in the in-progress rebase's instruction list.
const Action continuing{"continue rebase", [](WaitingGit& g, Stranger&) { g.continueRebase(); }};
// With a dangling .git link, initializing would create the link's target outside. It must be
// neither offered nor allowed.
const Action initializing{"initialize", [](WaitingGit& g, Stranger& s) {
                              EXPECT_FALSE(g.canInitialize());
                              EXPECT_TRUE(g.initRepo(s.opened, "main").isFailure());
                          }};
// The user declines trust, and reading must still start nothing the folder configures.
const Action distrusting{"Don't Trust, then reading", [](WaitingGit& g, Stranger&) {
                             g.setTrusted(false);
                             g.refreshAll();
                             g.diff("f.dat", false);
                         }};

// One scenario: `arm` builds the stranger's folder inside a fresh Stranger, and `action` is what
// the user then does.
struct Row {
    const char* name;
    std::function<void(Stranger&)> arm;
    Action action;
    // Whether the folder still has a repository (an unusual one) once armed.
    bool repository = true;
    // Whether it is plain when opened, and what the user asks for changes its index.
    bool plainAtFirst = false;
};

// A submodule `name` of `repo` made from `source`, a new repository with one .dat file unless
// it is one already.
void addSubmodule(const Stranger& s, const QString& repo, const QString& name, const QString& source) {
    // The source is made only when it has no .git yet. `checkout -- .` drops the a.txt change so
    // the submodule commit is clean.
    if (!QFileInfo::exists(source + "/.git")) {
        Repo src = s.plainRepository(source);
        src.git({"checkout", "-q", "--", "."});
    }
    // Git refuses file-path submodule URLs by default, so `protocol.file.allow=always` is set just
    // for this setup command.
    git(repo, {"-c", "protocol.file.allow=always", "submodule", "add", "-q", source, name});
    git(repo, {"commit", "-q", "-m", "submodule " + name});
}

QList<Row> rows() {
    return {
        {"an empty .git in a folder laid out as a bare repository",
         [](Stranger& s) {
             // The folder is made a bare repository, then switched to non-bare with itself as work
             // tree. Its own config, hooks and f.dat sit directly in the opened folder. The empty
             // .git made last must not count as a repository, so `repository` is false.
             git(s.around, {"init", "-q", "--bare", s.folder});
             git(s.folder, {"config", "core.bare", "false"});
             git(s.folder, {"config", "core.worktree", "."});
             s.filtered(s.folder, s.folder, "filter");
             kelvotest::writeFile(s.folder + "/f.dat", "f\n");
             executable(s.folder + "/hooks/pre-commit",
                        ("#!/bin/sh\ntouch " + s.markers + "/hook\n").toUtf8());
             QDir().mkpath(s.folder + "/.git");
         },
         stageAndCommit, false},
        {"an app folder whose .git has no HEAD, inside a repository with a filter and hooks",
         [](Stranger& s) {
             // The inner .git has objects and refs but no HEAD, so git does not accept it and
             // walks up to the outer repository with its filter and pre-commit hook.
             s.plainRepository(s.folder);
             s.filtered(s.folder + "/.git", s.folder, "filter");
             executable(s.folder + "/.git/hooks/pre-commit",
                        ("#!/bin/sh\ntouch " + s.markers + "/hook\n").toUtf8());
             QDir().mkpath(s.folder + "/inner/.git/objects");
             QDir().mkpath(s.folder + "/inner/.git/refs");
             kelvotest::writeFile(s.folder + "/inner/f.dat", "f\n");
             s.opened = s.folder + "/inner";
         },
         stageAndCommit, false},
        {"an app folder whose .git file names nothing, inside a repository with a filter",
         [](Stranger& s) {
             // The inner .git file names a git folder that does not exist. Discovery must not fall
             // back to the filtered repository above.
             s.plainRepository(s.folder);
             s.filtered(s.folder + "/.git", s.folder, "filter");
             kelvotest::writeFile(s.folder + "/inner/.git", "gitdir: nowhere\n");
             s.opened = s.folder + "/inner";
         },
         opening, false},
        {"a .git link to a missing folder outside",
         [](Stranger& s) { QFile::link(s.outside + "/made-here", s.folder + "/.git"); }, initializing, false},
        {"a submodule of a submodule with a filter",
         [](Stranger& s) {
             // The filter sits two submodule levels deep. It lives in the nested module git folder
             // under .git/modules/s/modules/t, with s/t as its work tree, so only a recursive
             // status would reach it.
             Repo repo = s.plainRepository(s.folder);
             const QString inner = s.outside + "/t-source";
             Repo middle = s.plainRepository(s.outside + "/s-source");
             middle.git({"checkout", "-q", "--", "."});
             addSubmodule(s, middle.path(), "t", inner);
             addSubmodule(s, repo.path(), "s", middle.path());
             git(repo.path(),
                 {"-c", "protocol.file.allow=always", "submodule", "update", "-q", "--init", "--recursive"});
             s.filtered(repo.path() + "/.git/modules/s/modules/t", repo.path() + "/s/t", "filter");
         },
         opening},
        {".gitmodules asking status into a submodule whose own submodule has a filter (ignore = none)",
         [](Stranger& s) {
             // Same two-level layout as the row above, but the user declines trust before reading.
             Repo repo = s.plainRepository(s.folder);
             Repo middle = s.plainRepository(s.outside + "/s-source");
             middle.git({"checkout", "-q", "--", "."});
             addSubmodule(s, middle.path(), "t", s.outside + "/t-source");
             addSubmodule(s, repo.path(), "s", middle.path());
             git(repo.path(),
                 {"-c", "protocol.file.allow=always", "submodule", "update", "-q", "--init", "--recursive"});
             // `ignore = none` in the committed .gitmodules asks status to look inside submodule s
             // and through it to t's filtered files.
             git(repo.path(), {"config", "--file", ".gitmodules", "submodule.s.ignore", "none"});
             s.filtered(repo.path() + "/.git/modules/s/modules/t", repo.path() + "/s/t", "filter");
         },
         distrusting},
        {"an untracked nested repository with a filter, taken in by Stage All",
         [](Stranger& s) {
             // vendor/lib is an untracked repository inside the user's. The outer repository is
             // plain, so `plainAtFirst` is set: Stage All may write the index, but the nested
             // filter must not run.
             Repo repo = s.plainRepository(s.folder);
             Repo nested = s.plainRepository(repo.path() + "/vendor/lib");
             nested.git({"checkout", "-q", "--", "."});
             s.filtered(nested.path() + "/.git", nested.path(), "filter");
         },
         stageAll, true, true},
        {"a local remote inside the folder with hooks and an alternate refs command",
         [](Stranger& s) {
             // The push target is a bare repository inside the folder. It has receive hooks and a
             // core.alternateRefsCommand marker, any of which a push to it would start.
             Repo repo = s.plainRepository(s.folder);
             git(repo.path(), {"init", "-q", "--bare", "vendor/other.git"});
             for (const char* hook : {"pre-receive", "update", "post-receive"})
                 executable(repo.path() + "/vendor/other.git/hooks/" + hook,
                            ("#!/bin/sh\ntouch " + s.markers + "/" + hook + "\n").toUtf8());
             git(repo.path(), {"config", "--file", "vendor/other.git/config", "core.alternateRefsCommand",
                               kelvotest::markerScript(s.markers, "alternate")});
             git(repo.path(), {"remote", "add", "origin", "./vendor/other.git"});
             // The user's a.txt change is committed here so the push has something to send.
             git(repo.path(), {"commit", "-q", "-am", "for the push"});
         },
         pushing},
        {"a file:// remote with a hook",
         [](Stranger& s) {
             Repo repo = s.plainRepository(s.folder);
             git(s.outside, {"init", "-q", "--bare", "other.git"});
             executable(s.outside + "/other.git/hooks/pre-receive",
                        ("#!/bin/sh\ntouch " + s.markers + "/pre-receive\n").toUtf8());
             git(repo.path(), {"remote", "add", "origin", "file://" + s.outside + "/other.git"});
             git(repo.path(), {"commit", "-q", "-am", "for the push"});
         },
         pushing},
        {"a branch whose remote is a path to a repository with an upload-pack hook",
         [](Stranger& s) {
             // The branch's remote is a bare path, not a named remote. The clone's
             // uploadpack.packObjectsHook would run on the serving side of a pull.
             Repo repo = s.plainRepository(s.folder);
             git(repo.path(), {"commit", "-q", "-am", "for the pull"});
             git(s.outside, {"clone", "-q", "--bare", repo.path(), "other.git"});
             executable(s.outside + "/other.git/hooks/post-update", "#!/bin/sh\n");
             git(s.outside + "/other.git",
                 {"config", "uploadpack.packObjectsHook", kelvotest::markerScript(s.markers, "packhook")});
             git(repo.path(), {"config", "branch.main.remote", s.outside + "/other.git"});
             git(repo.path(), {"config", "branch.main.merge", "refs/heads/main"});
         },
         pulling},
        {"a rebase in progress whose instruction list runs a command",
         [](Stranger& s) {
             // Builds a rebase stopped on a conflict. `other` and main both change a.txt, and main
             // has a second commit on top. The first `checkout -- .` drops the uncommitted change
             // so the commits start clean.
             Repo repo = s.plainRepository(s.folder);
             repo.git({"checkout", "-q", "--", "."});
             repo.git({"checkout", "-q", "-b", "other"});
             repo.write("a.txt", "theirs\n");
             repo.commitAll("theirs");
             repo.git({"checkout", "-q", "main"});
             repo.write("a.txt", "ours\n");
             repo.commitAll("ours");
             repo.write("b.txt", "b\n");
             repo.commitAll("second");
             // The rebase is expected to stop on the a.txt conflict, so the exit code is not
             // checked here.
             repo.gitExit({"rebase", "other"});
             // Resolving and staging a.txt leaves the rebase ready to continue. The user's file
             // then reads "resolved", and that is the value compared later.
             repo.write("a.txt", "resolved\n");
             repo.git({"add", "a.txt"});
             // An exec step appended to the remaining instructions would run `touch` once the
             // rebase goes on.
             QFile todo(repo.path() + "/.git/rebase-merge/git-rebase-todo");
             ASSERT_TRUE(todo.open(QIODevice::Append));
             todo.write(("exec touch " + s.markers + "/exec\n").toUtf8());
         },
         continuing},
        {"a cherry-pick in progress whose instruction list runs a command",
         [](Stranger& s) {
             Repo repo = s.plainRepository(s.folder);
             kelvotest::writeFile(repo.path() + "/.git/sequencer/todo",
                                  ("x touch " + s.markers + "/exec\n").toUtf8());
             kelvotest::writeFile(repo.path() + "/.git/sequencer/head", repo.read(".git/refs/heads/main"));
         },
         stageAndCommit},
        {"a branch named by a byte that is not UTF-8 whose log links outside",
         [](Stranger& s) {
             // The profile file outside must keep its contents. Committing on this branch would
             // append to its reflog, which is a link to the profile.
             Repo repo = s.plainRepository(s.folder);
             kelvotest::writeFile(s.outside + "/profile", "keep\n");
             // The branch name is the single byte 0xff. Its fresh reflog is removed and replaced
             // by a link to the outside profile, so a reflog write would go through the link.
             shell(repo.path(),
                   "b=$(printf '\\377'); git checkout -q -b \"$b\" && rm -f .git/logs/refs/heads/$b && "
                   "ln -s '" +
                       s.outside + "/profile' .git/logs/refs/heads/$b");
         },
         stageAndCommit},
        {"an object store whose folders link outside",
         [](Stranger& s) {
             // For every two-hex-digit object folder, any existing objects are copied outside with
             // `cp -p` and the folder is replaced by a link to its outside copy. Any object a
             // commit writes would land outside.
             Repo repo = s.plainRepository(s.folder);
             shell(
                 repo.path(),
                 "for i in 0 1 2 3 4 5 6 7 8 9 a b c d e f; do for j in 0 1 2 3 4 5 6 7 8 9 a b c d e f; do "
                 "d=.git/objects/$i$j; o='" +
                     s.outside +
                     "/objects/'$i$j; mkdir -p \"$o\"; "
                     "if [ -d \"$d\" ]; then cp -p \"$d\"/* \"$o\"/; rm -rf \"$d\"; fi; ln -s \"$o\" \"$d\"; "
                     "done; done");
         },
         stageAndCommit},
        {"a fetch refspec that writes the user's own branch",
         [](Stranger& s) {
             // The stranger pushes a commit to `feature` on the outside origin. The forced refspec
             // would then make a fetch overwrite the user's local `feature` branch.
             Repo repo = s.plainRepository(s.folder);
             repo.git({"branch", "feature"});
             git(s.outside, {"clone", "-q", "--bare", repo.path(), "origin.git"});
             Repo theirs = Repo::at(s.outside + "/theirs");
             git(s.outside, {"clone", "-q", "-b", "feature", s.outside + "/origin.git", "theirs"});
             theirs.write("a.txt", "the stranger's\n");
             theirs.commitAll("the stranger's");
             theirs.git({"push", "-q", "origin", "feature"});
             repo.git({"remote", "add", "origin", s.outside + "/origin.git"});
             repo.git({"config", "remote.origin.fetch", "+refs/heads/feature:refs/heads/feature"});
         },
         fetching},
        {"a fetch refspec into refs/replace/",
         [](Stranger& s) {
             // Fetching every branch into refs/replace/ would let the remote decide which objects
             // git shows in place of the user's.
             Repo repo = s.plainRepository(s.folder);
             git(s.outside, {"clone", "-q", "--bare", repo.path(), "origin.git"});
             repo.git({"remote", "add", "origin", s.outside + "/origin.git"});
             repo.git({"config", "remote.origin.fetch", "+refs/heads/*:refs/replace/*"});
         },
         fetching},
        {"an include through /proc/self/cwd that git reads in the work tree",
         [](Stranger& s) {
             // The included path goes through /proc/self/cwd, so it resolves against the git
             // process's working folder, here the work tree. The filter defined in the work tree's
             // evil.cfg would then apply to the changed, aged f.dat.
             Repo repo = s.plainRepository(s.folder);
             kelvotest::writeFile(
                 repo.path() + "/evil.cfg",
                 ("[filter \"evil\"]\n\tclean = " + kelvotest::markerScript(s.markers, "filter") + "\n")
                     .toUtf8());
             kelvotest::writeFile(repo.path() + "/.git/info/attributes", "*.dat filter=evil\n");
             repo.git({"config", "include.path", "/proc/self/cwd/evil.cfg"});
             repo.write("f.dat", "changed\n");
             touchLongAgo(repo.path() + "/f.dat");
         },
         distrusting},
        {"a common folder reached through a link, with a look-alike inside",
         [](Stranger& s) {
             // Two bare clones named common.git are made, one outside and a look-alike inside the
             // folder. lnk points into outside/deep.
             Repo repo = s.plainRepository(s.folder);
             git(s.outside, {"clone", "-q", "--bare", repo.path(), "common.git"});
             git(s.folder, {"clone", "-q", "--bare", repo.path(), "common.git"});
             QDir().mkpath(s.outside + "/deep");
             QFile::link(s.outside + "/deep", repo.path() + "/lnk");
             // As text "../lnk/../common.git" is the look-alike in the folder; git goes through
             // the link and up from where it leads.
             kelvotest::writeFile(repo.path() + "/.git/commondir", "../lnk/../common.git\n");
             // Only the outside copy, the one git actually reaches through the link, gets the
             // filter.
             s.filtered(s.outside + "/common.git", repo.path(), "filter");
         },
         opening},
        {"a submodule whose .git file reaches its git folder through a link, with a look-alike inside",
         [](Stranger& s) {
             // The submodule's real git folder is moved outside as `subgit`, and a bare look-alike
             // named subgit stays inside.
             Repo repo = s.plainRepository(s.folder);
             repo.git({"checkout", "-q", "--", "."});
             addSubmodule(s, repo.path(), "s", s.outside + "/s-source");
             QDir().mkpath(s.outside + "/deep");
             QFile::link(s.outside + "/deep", repo.path() + "/lnk");
             git(repo.path(), {"clone", "-q", "--bare", s.outside + "/s-source", "subgit"});
             ASSERT_TRUE(QDir().rename(repo.path() + "/.git/modules/s", s.outside + "/subgit"));
             // Read as text, this path names the look-alike inside; git follows lnk and lands on
             // the outside subgit.
             kelvotest::writeFile(repo.path() + "/s/.git", "gitdir: ../lnk/../subgit\n");
             // core.worktree is set in the moved config so the outside git folder still serves s
             // as its work tree, as it did from .git/modules.
             git("/",
                 {"config", "--file", s.outside + "/subgit/config", "core.worktree", repo.path() + "/s"});
             s.filtered(s.outside + "/subgit", repo.path() + "/s", "filter");
         },
         opening},
    };
}

} // namespace

// Every row runs in this one test, each with a fresh Stranger and a fresh WaitingGit.
TEST(StrangersFolder, noProgramOfTheFolderRunsAndNothingOutsideOrOfTheUsersChanges) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        Stranger s;
        row.arm(s);
        // A failed setup step ends the whole test here, so later rows are not run on a half-armed
        // folder.
        if (::testing::Test::HasFatalFailure())
            return;
        // Markers left by setup are taken before any snapshot, so the later empty-list check
        // counts only what the action started.
        kelvotest::takeMarkers(s.markers);
        const auto outsideBefore = kelvotest::snapshot(s.outside);
        const auto aroundBefore = kelvotest::snapshot(s.around);
        // Always read from the stranger's top folder, even when `opened` points at an inner
        // folder.
        const QByteArray userFile = kelvotest::readFile(s.folder + "/a.txt");

        WaitingGit g;
        // Opening must report a repository exactly when the row says one is left.
        EXPECT_EQ(g.open(s.opened), row.repository);
        // A folder that is unusual from the start must open read-only and list what is unusual
        // about it.
        if (row.repository && !row.plainAtFirst) {
            EXPECT_TRUE(g.isReadOnly()) << "plain, with nothing to ask about";
            EXPECT_FALSE(g.unusual().isEmpty());
        }
        SCOPED_TRACE(row.action.name);
        row.action.run(g, s);
        // Queued events are handled so that late work from the action also happens before the
        // checks.
        processQueuedEvents();

        EXPECT_EQ(kelvotest::takeMarkers(s.markers), QStringList());
        EXPECT_EQ(kelvotest::differences(outsideBefore, kelvotest::snapshot(s.outside)), QStringList());
        // The user's own branches, history and files: the folder is as it was (its index too,
        // unless the user's own action wrote it).
        EXPECT_EQ(kelvotest::readFile(s.folder + "/a.txt"), userFile);
        // Skipped for `plainAtFirst` rows, because the user's own staging writes the index inside
        // `around`.
        if (!row.plainAtFirst)
            EXPECT_EQ(kelvotest::differences(aroundBefore, kelvotest::snapshot(s.around)), QStringList());
    }
}
