// The source-control tabs' rules that need no window: local names of remote branches,
// the clone dialog's folder name and refusals, and credential detection.
#include "Features/SourceControl/BranchNames.h"
#include "Features/SourceControl/CloneRules.h"
#include "Features/SourceControl/CredentialStatus.h"
#include "GitFixture.h"

#include <QDir>
#include <QFile>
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(CloneRules::folderName(c.url), c.name) << c.url.toStdString();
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

TEST(ScmRules, folderNamesAndTargetsThatAreRefused) {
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

} // namespace
