#include "Features/SourceControl/GitOutputParser.h"
#include "Features/SourceControl/RemoteURL.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace GitOutput;

// Text with embedded NUL characters.
template <size_t N> QString z(const char (&text)[N]) {
    return QString::fromUtf8(text, N - 1);
}

TEST(GitOutputParser, statusEntriesWithRealPaths) {
    // "-z" output: NUL-terminated entries; a rename is followed by the path it came from.
    const char raw[] = "?? new file.txt\0 M \xC3\xA4.txt\0R  to name\0from name\0UU both\0AA added\0DD gone\0"
                       "M  \"quoted\".txt\0ab\0 D x -> y\0";
    const QList<GitFileStatus> status = parseStatus(z(raw));
    ASSERT_EQ(status.size(), 8);

    EXPECT_EQ(status[0].path, "new file.txt");
    EXPECT_EQ(status[0].staged, std::nullopt);
    EXPECT_EQ(status[0].unstaged, GitFileChange::untracked);

    EXPECT_EQ(status[1].path, QString::fromUtf8("\xC3\xA4.txt"));
    EXPECT_EQ(status[1].staged, std::nullopt);
    EXPECT_EQ(status[1].unstaged, GitFileChange::modified);

    EXPECT_EQ(status[2].path, "to name");
    EXPECT_EQ(status[2].originalPath, "from name");
    EXPECT_EQ(status[2].staged, GitFileChange::renamed);
    EXPECT_EQ(status[2].unstaged, std::nullopt);

    EXPECT_TRUE(status[3].isConflicted());
    EXPECT_EQ(status[3].staged, GitFileChange::conflicted);
    EXPECT_FALSE(status[1].isConflicted());
    EXPECT_FALSE(status[2].isConflicted());

    EXPECT_EQ(status[6].path, "\"quoted\".txt"); // "ab" (too short) is skipped
    EXPECT_EQ(status[7].path, "x -> y");         // an arrow in a real name is just text
    EXPECT_NE(status[0].id, status[1].id);
    EXPECT_TRUE(parseStatus(u"").isEmpty());
}

// git lists both-added and both-deleted files as unmerged: they are conflicts like "UU".
TEST(GitOutputParser, mendBothAddedAndBothDeletedCountAsConflicts) {
    const QList<GitFileStatus> status =
        parseStatus(z("UU both\0AA added\0DD gone\0AU a\0UD d\0A  new\0D  old\0"));
    QStringList conflicted;
    for (const GitFileStatus& entry : status) {
        if (entry.isConflicted())
            conflicted << entry.path;
    }
    EXPECT_EQ(conflicted, (QStringList{"both", "added", "gone", "a", "d"}));
}

// A name that is not UTF-8 shows with U+FFFD, like a real "caf\uFFFD": the bytes keep the two
// apart, in the records and in whether a new status counts as a change.
TEST(GitOutputParser, statusEntriesKeepTheBytesOfTheirPaths) {
    const char raw[] = "M  caf\xE9.txt\0 M caf\xEF\xBF\xBD.txt\0R  new\xE9\0old\xE9\0";
    const QList<GitFileStatus> status = parseStatus(QByteArrayView(raw, sizeof(raw) - 1));
    ASSERT_EQ(status.size(), 3);
    EXPECT_EQ(status[0].pathBytes, QByteArray("caf\xE9.txt"));
    EXPECT_EQ(status[1].pathBytes, QByteArray("caf\xEF\xBF\xBD.txt"));
    EXPECT_EQ(status[0].path, status[1].path);
    EXPECT_EQ(status[0].path, u"caf\uFFFD.txt"_qs);
    EXPECT_EQ(status[2].pathBytes, QByteArray("new\xE9"));
    EXPECT_EQ(status[2].originalPath, u"old\uFFFD"_qs);

    GitFileStatus other = status[0];
    other.pathBytes = status[1].pathBytes;
    EXPECT_FALSE(status[0].sameContent(other));
    // Text already decoded keeps the UTF-8 of its paths.
    EXPECT_EQ(parseStatus(u" M \u00E4.txt").value(0).pathBytes, QByteArray("\xC3\xA4.txt"));
}

TEST(GitOutputParser, changeLettersAndNames) {
    EXPECT_EQ(gitFileChange(u'U'), GitFileChange::conflicted);
    EXPECT_EQ(gitFileChange(u'?'), GitFileChange::untracked);
    EXPECT_EQ(gitFileChange(u' '), std::nullopt);
    EXPECT_EQ(gitFileChange(u'T'), std::nullopt);
    EXPECT_EQ(gitFileChangeName(GitFileChange::copied), "copied");
    EXPECT_EQ(gitFileChangeLetter(GitFileChange::renamed), u'R');
}

TEST(GitOutputParser, upstreamAndAheadBehind) {
    EXPECT_EQ(currentUpstream(z(" \0refs/remotes/origin/a\n*\0refs/remotes/origin/main\n")),
              "refs/remotes/origin/main");
    EXPECT_EQ(currentUpstream(z("*\0\n")), "");
    EXPECT_EQ(currentUpstream(u""), "");

    EXPECT_EQ(parseAheadBehind(u"2\t5\n"), (AheadBehind{5, 2}));
    EXPECT_EQ(parseAheadBehind(u" \n"), (AheadBehind{0, 0}));
    EXPECT_EQ(parseAheadBehind(u"7\n"), std::nullopt);
    EXPECT_EQ(parseAheadBehind(u"x\t3"), (AheadBehind{3, 0}));
}

TEST(GitOutputParser, branchesRemotesStashesTagsAndLog) {
    const QList<GitBranch> local = parseLocalBranches(z("main\0*\0origin/main\nfeature\0 \0\nbad\0x\n"));
    ASSERT_EQ(local.size(), 2);
    EXPECT_TRUE(local[0].isCurrent);
    EXPECT_EQ(local[0].upstream, "origin/main");
    EXPECT_FALSE(local[1].isCurrent);
    EXPECT_EQ(local[1].upstream, std::nullopt);

    const QList<GitBranch> remote =
        parseRemoteBranches(u"refs/remotes/origin/HEAD\nrefs/remotes/origin/main\n");
    ASSERT_EQ(remote.size(), 1);
    EXPECT_EQ(remote[0].name, "origin/main");
    EXPECT_TRUE(remote[0].isRemote);

    const QList<GitRemote> remotes =
        parseRemotes(u"origin\thttps://me:secret@host/r.git (fetch)\norigin\thttps://other (push)\n"
                     u"up\tgit@host:r.git (fetch)\nbroken line\n");
    ASSERT_EQ(remotes.size(), 2);
    EXPECT_EQ(remotes[0].name, "origin");
    EXPECT_EQ(remotes[0].url, "https://host/r.git");
    EXPECT_EQ(remotes[1].url, "git@host:r.git");

    const QList<GitStash> stashes = parseStashes(QStringLiteral("stash@{0}\x1f"
                                                                "WIP one\nstash@{1}\x1f"
                                                                "bad\x1f"
                                                                "message\nstash@{2}\x1f"
                                                                "three\n"));
    ASSERT_EQ(stashes.size(), 2);
    EXPECT_EQ(stashes[0], (GitStash{0, "stash@{0}", "WIP one"}));
    EXPECT_EQ(stashes[1], (GitStash{2, "stash@{2}", "three"}));

    const QList<GitTag> tags =
        parseTags(z("v1\0tag\0c0ffee\0abc\0Release one\nlight\0commit\0\0def\0subject\n"
                    "empty\0tag\0\0\0\nshort\0tag\n"));
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags[0].annotation, "Release one");
    EXPECT_EQ(tags[0].sha, "c0ffee");
    EXPECT_EQ(tags[1].annotation, std::nullopt);
    EXPECT_EQ(tags[1].sha, "def");
    EXPECT_EQ(tags[2].annotation, "");
    EXPECT_EQ(tags[2].sha, std::nullopt);

    const QList<GitCommit> log = parseLog(QStringLiteral("h1\x1f"
                                                         "Ann\x1f"
                                                         "2024-01-02\x1f"
                                                         "summary\nh2\x1f"
                                                         "Bob\x1f"
                                                         "2024-01-01\x1f"
                                                         "odd\x1f"
                                                         "subject\n"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], (GitCommit{"h1", "Ann", "2024-01-02", "summary"}));
}

// An http(s) address loses its whole user information (a token is often the user name), any
// other address only its password; secret-looking query values are hidden.
TEST(GitOutputParser, mendRemoteURLsLoseTheirSecrets) {
    struct Case {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"https://user:p%40ss@example.com/r.git", "https://example.com/r.git"},
        {"https://user:pw@example.com", "https://example.com"},
        {"https://ghp_TOKEN@github.com/o/r.git", "https://github.com/o/r.git"},
        {"HTTP://x-access-token:t@h/r", "HTTP://h/r"},
        {"git+https://t@h/r", "git+https://h/r"},
        {"https://example.com:8443/r.git", "https://example.com:8443/r.git"},
        {"https://h/r.git?access_token=abc&ref=main", "https://h/r.git?access_token=***&ref=***"},
        {"https://h/r?private_token=abc#sig=zz", "https://h/r?private_token=***#sig=***"},
        {"https://h/r?X-Amz-Signature=abc;page=2", "https://h/r?X-Amz-Signature=***;page=***"},
        {"ssh://git@example.com:22/r.git", "ssh://git@example.com:22/r.git"},
        {"ssh://git:pw@example.com/r.git", "ssh://git@example.com/r.git"},
        {"git@example.com:r.git", "git@example.com:r.git"},
        {"user:pw@example.com:r.git", "user@example.com:r.git"},
        {"file:///srv/r.git", "file:///srv/r.git"},
        {"/srv/key=value/r.git", "/srv/key=value/r.git"},
        {"https://a:b@host/path@x", "https://host/path@x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(urlWithoutPassword(c.url), c.shown) << c.url;
}

// Messages hide the secrets of every URL they hold, with or without a scheme, and touch
// nothing else.
TEST(GitOutputParser, mendMessagesLoseEverySecretTheyHold) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"fatal: unable to look up user:secret@host (port 9418)",
         "fatal: unable to look up user@host (port 9418)"},
        {"fatal: unable to access 'https://ann:s3cr%40t@example.com/r.git/': 403",
         "fatal: unable to access 'https://example.com/r.git/': 403"},
        {"fatal: unable to access 'https://ann:pa\"ss'w@example.com/r.git/': 403",
         "fatal: unable to access 'https://example.com/r.git/': 403"},
        {"fatal: Authentication failed for 'https://ghp_TOKEN@github.com/o/r.git/'",
         "fatal: Authentication failed for 'https://github.com/o/r.git/'"},
        {"From https://h/r?access_token=abc\n * branch main",
         "From https://h/r?access_token=***\n * branch main"},
        {"from https://a:b@x/1 and http://c:d@y/2", "from https://x/1 and http://y/2"},
        {"https://a:p@ss@host/x", "https://host/x"},
        {"'https://t@host': timed out", "'https://host': timed out"},
        {"user:pw@host", "user@host"},
        {"git@example.com:r.git and ssh://git@h:22/r", "git@example.com:r.git and ssh://git@h:22/r"},
        {"error: cannot lock ref 'refs/heads/x': 12:30 at@home",
         "error: cannot lock ref 'refs/heads/x': 12:30 at@home"},
        {"no address here", "no address here"},
    };
    for (const Case& c : cases) {
        const QString shown = RemoteURL::shown(c.text);
        EXPECT_EQ(shown, c.shown) << c.text;
        EXPECT_EQ(RemoteURL::shown(shown), shown) << c.text;
    }
}

TEST(GitOutputParser, aRefusedHunkSaysWhyOrNamesTheExitStatus) {
    EXPECT_EQ(applyFailureMessage("error: patch failed: a.txt:1\n", 1), "error: patch failed: a.txt:1\n");
    // Standard output is no reason; with nothing on standard error the status is named.
    EXPECT_EQ(applyFailureMessage("", 1), "git apply failed (exit 1)");
    EXPECT_EQ(applyFailureMessage("", 128), "git apply failed (exit 128)");
}

} // namespace

// An http(s) address hides every query value (a "jwt=" or "code=" is as secret as a "token="),
// and a password holding a blank, a tab, "/", "?" or "#" is hidden whole wherever the address is
// one piece: a remote's address, or an address git quotes in a message. Shown twice, the same.
TEST(GitOutputParser, mendPasswordsWithAnyCharacterAndEveryQueryValueAreHidden) {
    struct Case {
        QString text;
        QString shown;
        bool oneAddress;
    };
    const Case cases[] = {
        {"https://h/r.git?jwt=eyJhbGciOi.x.y&code=4711", "https://h/r.git?jwt=***&code=***", true},
        {"From https://h/r?code=4711&state=s3\n", "From https://h/r?code=***&state=***\n", false},
        {"ssh://h/r?code=4711&token=t", "ssh://h/r?code=4711&token=***", true},
        {"https://ann:pa ss@h/r.git", "https://h/r.git", true},
        {"https://ann:pa\tss@h/r.git", "https://h/r.git", true},
        {"https://ann:p/ss@h/r.git", "https://h/r.git", true},
        {"https://ann:p?ss@h/r.git", "https://h/r.git", true},
        {"https://ann:p#ss@h/r.git", "https://h/r.git", true},
        {"ssh://git:p/w d@h/r.git", "ssh://git@h/r.git", true},
        {"fatal: unable to access 'https://ann:pa ss@h/r.git/': URL rejected",
         "fatal: unable to access 'https://h/r.git/': URL rejected", false},
        {"fatal: unable to access 'https://ann:p/s?s#s@h/r.git/': Port number was not a decimal number",
         "fatal: unable to access 'https://h/r.git/': Port number was not a decimal number", false},
        {"see https://ann:p/ss@h/r", "see https://h/r", false},
        {"https://h:8443/a@b/r.git", "https://h:8443/a@b/r.git", true},
    };
    for (const Case& c : cases) {
        const QString shown = c.oneAddress ? urlWithoutPassword(c.text) : RemoteURL::shown(c.text);
        EXPECT_EQ(shown, c.shown) << c.text.toStdString();
        EXPECT_EQ(RemoteURL::shown(shown), shown) << c.text.toStdString();
        EXPECT_EQ(RemoteURL::shownAddress(shown), shown) << c.text.toStdString();
    }
}
