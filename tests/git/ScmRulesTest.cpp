// The source-control tabs' rules that need no window: local names of remote branches,
// the clone dialog's folder name and refusals, and credential detection.
#include "Features/SourceControl/BranchNames.h"
#include "Features/SourceControl/CloneRules.h"
#include "Features/SourceControl/CredentialStatus.h"
#include "Features/SourceControl/RemoteURL.h"
#include "GitFixture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

void touch(const QString& path, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

TEST(ScmRules, localNameOfARemoteBranch) {
    const QStringList remotes = {"origin", "team", "team/a", "upstream"};
    const struct {
        QString remote;
        QStringList remotes;
        QString local;
    } cases[] = {
        {"origin/feature/x", remotes, "feature/x"},
        {"origin/main", remotes, "main"},
        {"upstream//a//b", remotes, "a/b"},
        {"team/a/main", remotes, "main"}, // the longest remote that begins it
        {"team/b/main", remotes, "b/main"},
        {"main", remotes, "main"},             // no slash: unchanged
        {"origin/", remotes, "origin/"},       // nothing after the remote: unchanged
        {"other/feature", remotes, "feature"}, // an unknown remote: its first piece goes
        {"upstream//a//b", {}, "a/b"},
        {"/lead/x", {}, "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BranchNames::localName(c.remote, c.remotes), c.local) << c.remote.toStdString();
}

TEST(ScmRules, folderNameFromTheAddress) {
    const struct {
        QString url;
        QString name;
    } cases[] = {
        {"https://github.com/owner/repo.git", "repo"},
        {"git@github.com:owner/repo.git", "repo"},
        {"https://host/owner/repo/", "repo"},
        {"repo.git", "repo"},
        {"https://host/notes.git-backup", "notes-backup"},
        {"", ""},
        {"///", ""},
        {"ssh://h/a.git.git", "a"},
        {"file:///home/me/remote.git", "remote"},
        // User names and passwords never reach the name, in any form.
        {"https://user:s3cret@example.invalid", "example.invalid"},
        {"https://user:s3cret@example.invalid/", "example.invalid"},
        {"https://user:s3cret@host:8443//", "host"},
        {"https://user:s3cret@host:8443/team/app.git/", "app"},
        {"https://token@host/team/app.git", "app"},
        {"ssh://git:s3cret@host:22", "host"},
        {"ssh://git:s3cret@host:22/srv/app.git", "app"},
        {"ssh://host:22", "host"},
        {"user:s3cret@example.invalid", "example.invalid"},
        {"git@host:app.git", "app"},
        {"https://a:b@host/path@x", "path@x"},
        // Nor does a token in the query or fragment.
        {"https://host/team/app.git?access_token=s3cret", "app"},
        {"https://host/team/app.git#s3cret", "app"},
    };
    for (const auto& c : cases) {
        const QString name = CloneRules::folderName(c.url);
        EXPECT_EQ(name, c.name) << c.url.toStdString();
        EXPECT_FALSE(name.contains("s3cret")) << c.url.toStdString();
    }
}

TEST(ScmRules, mendAnEditedRemoteAddressKeepsWhatTheListHidOnlyForTheSameRemote) {
    const QString stored = "https://user:se%3Acret@Host.example/team/app.git?access_token=t0k&ref=main";
    const struct {
        QString edited;
        QString saved;
    } cases[] = {
        // The list shows the address without user information or token; editing its path keeps them.
        {"https://host.example/team/app.git?access_token=***&ref=main",
         "https://user:se%3Acret@host.example/team/app.git?access_token=t0k&ref=main"},
        {"https://Host.example/team/other.git", "https://user:se%3Acret@Host.example/team/other.git"},
        {"HTTPS://Host.example/x?access_token=***", "HTTPS://user:se%3Acret@Host.example/x?access_token=t0k"},
        // The same user typed without a password gets the stored one.
        {"https://user@host.example/team/app.git", "https://user:se%3Acret@host.example/team/app.git"},
        // Credentials or a token of the user's own win.
        {"https://user:new@Host.example/team/app.git", "https://user:new@Host.example/team/app.git"},
        {"https://user:@Host.example/team/app.git", "https://user:@Host.example/team/app.git"},
        {"https://someone@Host.example/team/app.git", "https://someone@Host.example/team/app.git"},
        {"https://Host.example/x?access_token=mine",
         "https://user:se%3Acret@Host.example/x?access_token=mine"},
        // Another host, port or scheme carries nothing over.
        {"https://other.example/team/app.git?access_token=***",
         "https://other.example/team/app.git?access_token=***"},
        {"https://Host.example:8443/team/app.git", "https://Host.example:8443/team/app.git"},
        {"ssh://user@Host.example/team/app.git", "ssh://user@Host.example/team/app.git"},
        {"user@Host.example:team/app.git", "user@Host.example:team/app.git"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoteURL::keepingStoredSecrets(c.edited, stored), c.saved) << c.edited.toStdString();
    // An ssh address shows its user, so only its password comes back.
    EXPECT_EQ(RemoteURL::keepingStoredSecrets("ssh://git@h/y", "ssh://git:pw@h/x"), "ssh://git:pw@h/y");
    // Without stored secrets there is nothing to keep.
    EXPECT_EQ(RemoteURL::keepingStoredSecrets("https://h/x", "https://h/y"), "https://h/x");
}

TEST(ScmRules, cloneCanStartWithAnAddressAParentAndAName) {
    const std::optional<QString> parent = QStringLiteral("/tmp");
    EXPECT_TRUE(CloneRules::canStart("u", parent, "repo"));
    EXPECT_TRUE(CloneRules::canStart("u", parent, " repo "));
    EXPECT_FALSE(CloneRules::canStart("u", std::nullopt, "repo"));
    EXPECT_FALSE(CloneRules::canStart(" \t", parent, "repo"));
    EXPECT_FALSE(CloneRules::canStart("u", parent, "  "));
    EXPECT_FALSE(CloneRules::canStart("u", parent, ""));
}

TEST(ScmRules, mendFolderNamesAndTargetsThatAreRefused) {
    EXPECT_TRUE(CloneRules::folderNameRefusal("a/b"));
    EXPECT_TRUE(CloneRules::folderNameRefusal("."));
    EXPECT_TRUE(CloneRules::folderNameRefusal(".."));
    EXPECT_FALSE(CloneRules::folderNameRefusal(" repo "));
    EXPECT_FALSE(CloneRules::folderNameRefusal("...x"));

    const QString base = gitfixture::newFolder("targets");
    EXPECT_FALSE(CloneRules::targetRefusal(base + "/new"));
    QDir().mkpath(base + "/empty");
    EXPECT_FALSE(CloneRules::targetRefusal(base + "/empty"));
    touch(base + "/full/.hidden");
    EXPECT_EQ(CloneRules::targetRefusal(base + "/full"),
              QStringLiteral("Target already exists and is not empty: ") + base + "/full");
    touch(base + "/file");
    EXPECT_FALSE(CloneRules::targetRefusal(base + "/file")); // left to git, which reports it
}

TEST(ScmRules, credentialsAreJudgedByWhatExists) {
    const QString home = gitfixture::newFolder("credhome");
    CredentialDetection::Places places{home, {}, {}, {}};
    CredentialStatus none = CredentialDetection::detect(places);
    EXPECT_FALSE(none.any());
    EXPECT_EQ(none.hint(), "No credentials found — public repos OK, private repos will prompt.");

    touch(home + "/.ssh/id_ecdsa");
    EXPECT_TRUE(CredentialDetection::detect(places).hasSSHKey);

    // A gh that is not executable does not count.
    touch(home + "/.local/bin/gh");
    EXPECT_FALSE(CredentialDetection::detect(places).hasGitHubCLI);
    touch(home + "/.local/bin/gh", true);
    EXPECT_TRUE(CredentialDetection::detect(places).hasGitHubCLI);

    EXPECT_FALSE(CredentialDetection::detect(places).hasGitCredentialHelper);
    touch(home + "/.config/git/credentials");
    const CredentialStatus all = CredentialDetection::detect(places);
    EXPECT_TRUE(all.hasGitCredentialHelper);
    EXPECT_EQ(all.hint(), "Authenticated git clone of private repos should work.");

    const QString other = gitfixture::newFolder("credhome2");
    EXPECT_TRUE(CredentialDetection::detect({other, {}, {"store"}, {}}).hasGitCredentialHelper);
    touch(other + "/.git-credentials");
    EXPECT_TRUE(CredentialDetection::detect({other, {}, {}, {}}).hasGitCredentialHelper);
}

// git's credential.helper counts from the user's own settings; a home folder that is itself a
// repository has settings for that repository alone.
TEST(ScmRules, aHelperCountsFromTheUsersSettingsNotFromARepositoryAtHome) {
    const auto restore = qScopeGuard([home = qgetenv("HOME"), xdg = qgetenv("XDG_CONFIG_HOME")] {
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", xdg);
    });
    gitfixture::Repo home("repository-home");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    home.git({"config", "credential.helper", "store"});
    EXPECT_EQ(CredentialDetection::currentPlaces().configuredHelpers, QStringList());

    QFile global(home.path() + "/.gitconfig");
    ASSERT_TRUE(global.open(QIODevice::WriteOnly));
    global.write("[credential]\n\thelper = cache\n");
    global.close();
    EXPECT_EQ(CredentialDetection::currentPlaces().configuredHelpers, QStringList{"cache"});
}

} // namespace
