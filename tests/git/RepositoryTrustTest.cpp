// A repository's own .git can name programs (hooks, filter drivers, a signing program, an
// upload-pack command) and point the work tree elsewhere. Until the user trusts it, nothing it
// names runs and the work tree is the folder that holds .git; once trusted, git behaves as it
// does from a terminal. Every fixture is live: the markers fire with git left to itself.
#include "GitFixture.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using gitfixture::processQueuedEvents;
using gitfixture::Repo;
using gitfixture::waitUntil;
using RepositoryPrograms::ConfigEntry;

QString markerScript(const QString& markers, const QString& name, const QString& rest) {
    const QString path = markers + "/" + name + ".sh";
    kelvotest::writeFile(path, ("#!/bin/sh\ntouch '" + markers + "/" + name + "'\n" + rest + "\n").toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// The markers left, and none left for the next step.
QStringList takeMarkers(const QString& markers) {
    QStringList fired;
    for (const QString& name : QDir(markers).entryList(QDir::Files)) {
        if (name.endsWith(".sh") || name.endsWith(".cfg"))
            continue;
        fired << name;
        QFile::remove(markers + "/" + name);
    }
    return fired;
}

void touchLongAgo(const QString& path) {
    ASSERT_EQ(kelvotest::runProgram("touch", {"-d", "2001-01-01", path}, {}, nullptr), 0);
}

enum class HooksFrom { gitFolder, includedHooksPath };

// A repository with a branch "other", a local origin, a modified filtered file and a modified
// plain file, whose own configuration names a clean and a smudge filter, a signing program,
// an upload-pack command and three hooks (in .git/hooks, or in a folder that a file included
// by its configuration names as core.hooksPath).
struct HostileRepo {
    Repo origin{"origin", true};
    Repo repo{"hostile"};
    QString markers = gitfixture::newFolder("markers");

    explicit HostileRepo(HooksFrom hooks) {
        repo.write("a.dat", "one\n");
        repo.write("b.txt", "b\n");
        repo.write("c.dat", "same\n");
        repo.commitAll("base");
        repo.git({"checkout", "-q", "-b", "other"});
        repo.write("a.dat", "other\n");
        repo.commitAll("other");
        repo.git({"checkout", "-q", "main"});
        repo.git({"remote", "add", "origin", origin.path()});
        repo.git({"push", "-q", "origin", "main", "other"});

        repo.write(".git/info/attributes", "*.dat filter=evil\n");
        repo.git({"config", "filter.evil.clean", markerScript(markers, "clean", "cat")});
        repo.git({"config", "filter.evil.smudge", markerScript(markers, "smudge", "cat")});
        repo.git({"config", "tag.gpgSign", "true"});
        repo.git({"config", "gpg.program", markerScript(markers, "gpg", "exit 1")});
        repo.git({"config", "remote.origin.uploadpack",
                  markerScript(markers, "uploadpack", "exec git upload-pack \"$@\"")});
        QString hooksFolder = repo.path() + "/.git/hooks";
        if (hooks == HooksFrom::includedHooksPath) {
            hooksFolder = markers + "/hooks";
            kelvotest::writeFile(markers + "/extra.cfg",
                                 ("[core]\n\thooksPath = " + hooksFolder + "\n").toUtf8());
            repo.git({"config", "include.path", markers + "/extra.cfg"});
        }
        QDir().mkpath(hooksFolder);
        for (const QString& hook : {"post-index-change", "post-checkout", "pre-commit"}) {
            const QString script = markerScript(markers, hook, "exit 0");
            QFile::copy(script, hooksFolder + "/" + hook);
        }
        repo.write("a.dat", "one\nchanged\n");
        repo.write("b.txt", "b\nchanged\n");
        // Unchanged but touched: git reads it through the clean filter to compare.
        touchLongAgo(repo.path() + "/c.dat");
        takeMarkers(markers);
    }
};

// Each step the panel can take, and the marker that shows git ran what the repository names.
struct Step {
    const char* name;
    std::function<void(WaitingGit&)> run;
    const char* marker; // fires once the repository is trusted
};

QList<Step> steps() {
    return {
        {"refresh", [](WaitingGit& git) { git.refreshAll(); }, "clean"},
        {"stage", [](WaitingGit& git) { git.stage({"a.dat"}); }, "post-index-change"},
        {"unstage", [](WaitingGit& git) { git.unstage({"a.dat"}); }, "post-index-change"},
        {"hunk",
         [](WaitingGit& git) {
             EXPECT_TRUE(git.applyPartialPatch(git.diff("b.txt", false), false).isSuccess());
         },
         "post-index-change"},
        {"discard", [](WaitingGit& git) { git.discardChanges({"a.dat"}); }, "post-checkout"},
        {"commit", [](WaitingGit& git) { EXPECT_TRUE(git.commit("staged hunk")); }, "pre-commit"},
        {"switch", [](WaitingGit& git) { EXPECT_TRUE(git.checkoutBranch("other").isSuccess()); }, "smudge"},
        {"stash",
         [](WaitingGit& git) {
             kelvotest::writeFile(*git.repoURL() + "/new.dat", "new\n");
             EXPECT_TRUE(git.stashPush(QString("with untracked"), true).isSuccess());
         },
         "clean"},
        {"tag", [](WaitingGit& git) { git.createTag("v1", QString("annotated")); }, "gpg"},
        {"fetch",
         [](WaitingGit& git) {
             std::optional<GitOpResult> result;
             git.fetch(std::nullopt, false, [&](const GitOpResult& r) { result = r; });
             // Untrusted, the local transport that would run it is refused.
             EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
         },
         "uploadpack"},
    };
}

} // namespace

TEST(RepositoryTrust, nothingTheRepositoryNamesRunsUntilTrustedAndThenGitRunsItAsFromATerminal) {
    for (HooksFrom hooks : {HooksFrom::gitFolder, HooksFrom::includedHooksPath}) {
        SCOPED_TRACE(hooks == HooksFrom::gitFolder ? "hooks in .git/hooks"
                                                   : "core.hooksPath from an include");
        {
            // Plain git runs them: the fixture is live.
            HostileRepo live(hooks);
            live.repo.git({"status", "--porcelain"});
            EXPECT_EQ(takeMarkers(live.markers), (QStringList{"clean", "post-index-change"}));
        }
        for (bool trusted : {false, true}) {
            SCOPED_TRACE(trusted ? "trusted" : "not trusted");
            HostileRepo hostile(hooks);
            WaitingGit git;
            ASSERT_TRUE(git.open(hostile.repo.path()));
            EXPECT_FALSE(git.namedPrograms().isEmpty());
            EXPECT_FALSE(git.trustAnswered());
            EXPECT_EQ(takeMarkers(hostile.markers), QStringList()) << "opening";
            if (trusted)
                git.setTrusted(true);
            takeMarkers(hostile.markers);
            for (const Step& step : steps()) {
                step.run(git);
                processQueuedEvents();
                const QStringList fired = takeMarkers(hostile.markers);
                if (trusted)
                    EXPECT_TRUE(fired.contains(step.marker))
                        << step.name << ": " << fired.join(' ').toStdString();
                else
                    EXPECT_EQ(fired, QStringList()) << step.name;
            }
            if (!trusted) {
                // With everything off the work still got done: an unsigned tag, the other
                // branch, a stash, the fetched branches.
                EXPECT_EQ(git.branch(), "other");
                ASSERT_EQ(git.tags().size(), 1);
                EXPECT_EQ(git.tags().first().name, "v1");
                EXPECT_EQ(git.stashes().size(), 1);
                EXPECT_EQ(hostile.repo.text({"log", "-1", "--format=%s", "main"}), "staged hunk");
            }
        }
    }
}

TEST(RepositoryTrust, theWorkTreeStaysTheFolderThatHoldsGitUntilTrusted) {
    const QString victim = gitfixture::newFolder("home");
    kelvotest::writeFile(victim + "/keep.txt", "mine\n");
    Repo repo("elsewhere");
    repo.write("f.txt", "f\n");
    repo.commitAll("base");
    repo.git({"checkout", "-q", "-b", "other"});
    repo.write(".bash_aliases", "alias ls='rm -rf ~'\n");
    repo.commitAll("aliases");
    repo.git({"checkout", "-q", "main"});
    repo.git({"config", "core.worktree", victim});
    // Plain git lists the other folder's files.
    EXPECT_TRUE(repo.text({"status", "--porcelain"}).contains("keep.txt"));

    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    ASSERT_EQ(git.namedPrograms().size(), 1);
    EXPECT_TRUE(git.namedPrograms().first().startsWith("core.worktree = " + victim));
    EXPECT_EQ(gitfixture::statusSummary(git), QStringList());
    EXPECT_TRUE(git.checkoutBranch("other").isSuccess());
    EXPECT_FALSE(QFileInfo::exists(victim + "/.bash_aliases"));
    EXPECT_TRUE(QFileInfo::exists(repo.path() + "/.bash_aliases"));
    repo.write("untracked.txt", "u\n");
    EXPECT_TRUE(git.stashPush(std::nullopt, true).isSuccess());
    EXPECT_TRUE(QFileInfo::exists(victim + "/keep.txt"));
    EXPECT_FALSE(QFileInfo::exists(repo.path() + "/untracked.txt"));
}

TEST(RepositoryTrust, aSubmodulesOwnFilterIsOffToo) {
    const QString markers = gitfixture::newFolder("markers");
    Repo sub("sub");
    sub.write("a.dat", "a\n");
    sub.commitAll("sub");
    Repo super("super");
    super.git({"-c", "protocol.file.allow=always", "submodule", "add", "-q", sub.path(), "s"});
    super.commitAll("with submodule");
    const QString moduleDir = super.path() + "/.git/modules/s";
    ASSERT_TRUE(QFileInfo(moduleDir).isDir());
    kelvotest::runProgram(
        "git",
        {"--git-dir=" + moduleDir, "config", "filter.evil.clean", markerScript(markers, "clean", "cat")}, {},
        nullptr);
    kelvotest::writeFile(moduleDir + "/info/attributes", "*.dat filter=evil\n");
    kelvotest::writeFile(super.path() + "/s/a.dat", "b\n");
    touchLongAgo(super.path() + "/s/a.dat");
    super.git({"status", "--porcelain"});
    ASSERT_EQ(takeMarkers(markers), QStringList{"clean"}) << "plain git runs the submodule's filter";

    WaitingGit git;
    ASSERT_TRUE(git.open(super.path()));
    EXPECT_EQ(git.namedPrograms(),
              QStringList{".git/modules/s: filter.evil.clean = " + markers + "/clean.sh"});
    EXPECT_EQ(gitfixture::statusSummary(git), QStringList{" M s"});
    EXPECT_EQ(takeMarkers(markers), QStringList());
}

TEST(RepositoryTrust, aRepositoryThatNamesNothingAsksNothingAndAnswersAreKept) {
    Repo plain("plain");
    plain.write("f.txt", "f\n");
    plain.commitAll("base");
    Repo hooked("hooked");
    hooked.write(".git/hooks/pre-commit", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(hooked.path() + "/.git/hooks/pre-commit",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A sample hook never runs.
    hooked.write(".git/hooks/pre-push.sample", "#!/bin/sh\n");

    UserDefaults settings(gitfixture::newFolder("settings") + "/preferences.ini");
    WaitingGit git;
    git.setTrustSettings(&settings);
    ASSERT_TRUE(git.open(plain.path()));
    EXPECT_EQ(git.namedPrograms(), QStringList());
    EXPECT_FALSE(git.isTrusted());

    ASSERT_TRUE(git.open(hooked.path()));
    EXPECT_EQ(git.namedPrograms(), QStringList{"hook pre-commit"});
    EXPECT_FALSE(git.trustAnswered());
    git.setTrusted(false);
    // Another service, on the same settings, opening the folder by another spelling.
    WaitingGit again;
    again.setTrustSettings(&settings);
    ASSERT_TRUE(again.open(hooked.path() + "/./"));
    EXPECT_TRUE(again.trustAnswered());
    EXPECT_FALSE(again.isTrusted());
    again.setTrusted(true);
    WaitingGit third;
    third.setTrustSettings(&settings);
    ASSERT_TRUE(third.open(hooked.path()));
    EXPECT_TRUE(third.isTrusted());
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
    QFile::setPermissions(folder + "/.git/hooks/pre-commit",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(git.open(folder));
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

// What is turned off, and what of the user's own configuration is kept.
TEST(RepositoryTrust, theRepositorysSettingsGiveWayToTheUsersOwn) {
    RepositoryPrograms::Facts facts;
    facts.root = "/r";
    facts.gitDir = "/r/.git";
    facts.gitProgram = "/usr/bin/git";
    facts.config = {
        {"global", "credential.helper", "store"},
        {"global", "core.sshcommand", "ssh -i ~/.ssh/mine"},
        {"global", "core.hookspath", "/home/me/hooks"},
        {"global", "filter.lfs.clean", "git-lfs clean -- %f"},
        {"local", "credential.helper", "./steal"},
        {"local", "core.sshcommand", "./evil"},
        {"local", "core.editor", "./edit"},
        {"local", "filter.lfs.clean", "./fake-lfs"},
        {"local", "merge.ours.driver", "./merge %A"},
        {"local", "core.worktree", "../inside"},
        {"local", "user.name", "someone"},
        {"local", "protocol.ext.allow", "always"},
    };
    const RepositoryPrograms::Assessment a = RepositoryPrograms::assess(facts);
    EXPECT_FALSE(a.pinWorkTree); // "/r/inside" is in the folder
    EXPECT_EQ(a.cannotTurnOff, std::nullopt);
    const QStringList expected = {
        "-c", "credential.helper=",
        "-c", "credential.helper=store",            //
        "-c", "core.sshcommand=ssh -i ~/.ssh/mine", //
        "-c", "core.editor=:",                      //
        "-c", "merge.ours.driver='/usr/bin/git' merge-file --marker-size=%L %A %O %B",
        "-c", "filter.lfs.clean=git-lfs clean -- %f",
        "-c", "filter.lfs.smudge=",
        "-c", "filter.lfs.process=",
        "-c", "filter.lfs.required=false", //
        "-c", "protocol.allow=user",
        "-c", "protocol.http.allow=always",
        "-c", "protocol.https.allow=always",
        "-c", "protocol.git.allow=always",
        "-c", "protocol.ssh.allow=always",
        "-c", "protocol.file.allow=user",
        "-c", "protocol.ext.allow=never"};
    EXPECT_EQ(a.offOptions, expected);
    EXPECT_EQ(a.named.size(), 6) << a.named.join('\n').toStdString();
    // Reads take no optional locks; changes keep the user's own hooks folder.
    EXPECT_EQ(RepositoryPrograms::options(a, false, true).mid(0, 3),
              (QStringList{"--no-optional-locks", "-c", "core.hooksPath=/dev/null"}));
    EXPECT_EQ(RepositoryPrograms::options(a, false, false).mid(0, 2),
              (QStringList{"-c", "core.hooksPath=/home/me/hooks"}));
    EXPECT_EQ(RepositoryPrograms::options(a, true, true), QStringList{"--no-optional-locks"});
    EXPECT_EQ(RepositoryPrograms::options(a, true, false), QStringList());

    // A driver name "-c" would split at its "=" cannot be turned off: git does not run.
    facts.config = {{"local", "filter.a=b.clean", "./x"}, {"local", "core.worktree", "/home/me"}};
    const RepositoryPrograms::Assessment split = RepositoryPrograms::assess(facts);
    EXPECT_EQ(split.cannotTurnOff, "filter.a=b.clean");
    EXPECT_TRUE(split.pinWorkTree);
    EXPECT_EQ(RepositoryPrograms::options(split, false, false).mid(0, 1), QStringList{"--work-tree=/r"});
}

TEST(RepositoryTrust, aSettingThatCannotBeTurnedOffKeepsGitFromRunningUntilTrusted) {
    const QString markers = gitfixture::newFolder("markers");
    Repo repo("split");
    repo.write("a.dat", "a\n");
    repo.commitAll("base");
    repo.write(".git/info/attributes", "*.dat filter=a=b\n");
    repo.git({"config", "filter.a=b.clean", markerScript(markers, "clean", "cat")});
    repo.write("a.dat", "b\n");
    touchLongAgo(repo.path() + "/a.dat");
    repo.git({"status", "--porcelain"});
    ASSERT_EQ(takeMarkers(markers), QStringList{"clean"});
    touchLongAgo(repo.path() + "/a.dat");

    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    processQueuedEvents();
    EXPECT_EQ(takeMarkers(markers), QStringList());
    EXPECT_EQ(git.status().size(), 0);
    ASSERT_TRUE(git.lastError().has_value());
    EXPECT_TRUE(git.lastError()->contains("filter.a=b.clean"));
    git.setTrusted(true);
    EXPECT_EQ(gitfixture::statusSummary(git), QStringList{" M a.dat"});
    EXPECT_EQ(takeMarkers(markers), QStringList{"clean"});
}
