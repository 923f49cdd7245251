// The panel's decisions without a window: commit enablement, the upstream a push sets,
// status marks, header texts and the tab names.
#include "Features/SourceControl/SourceControlRules.h"
#include "QtPrinters.h"
#include "Views/SourceControl/SourceControlTab.h"

#include <gtest/gtest.h>

using namespace SourceControlRules;

namespace {

// Builds a status entry whose path is always "dir/file.txt", so a case differs only in its staged
// and unstaged change kinds.
GitFileStatus entry(std::optional<GitFileChange> staged, std::optional<GitFileChange> unstaged) {
    GitFileStatus s;
    s.path = QStringLiteral("dir/file.txt");
    s.staged = staged;
    s.unstaged = unstaged;
    return s;
}

// Leaving out `upstream` gives nullopt, which is not the same as passing an empty QString; the
// "empty upstream counts as none" case relies on that difference.
GitBranch branch(const QString& name, bool isRemote, std::optional<QString> upstream = std::nullopt) {
    GitBranch b;
    b.name = name;
    b.isRemote = isRemote;
    b.upstream = upstream;
    return b;
}

// The url is made from the name, so remote("origin") gets "/srv/origin".
GitRemote remote(const QString& name) {
    GitRemote r;
    r.name = name;
    r.url = QStringLiteral("/srv/") + name;
    return r;
}

// The error line names the cause, not git's progress; a message without a telling line is
// shown whole.
TEST(SourceControlRules, mendErrorHeadlineIsTheLineThatSaysWhatWentWrong) {
    // Each message is paired with the headline errorHeadline must pick. An "error:" line beats
    // git's progress output and a later "Could not apply" line. A CONFLICT line is chosen when
    // there is no error line. A "fatal:" line beats an earlier "error:" line. A trailing "\r" is
    // dropped. With no telling line, the non-blank lines are joined by single spaces. An empty
    // message gives an empty headline.
    const struct {
        const char* message;
        const char* headline;
    } cases[] = {
        {"From file:///tmp/remote\n   a393f1e..0c1d2e3  main -> origin/main\nAuto-merging f.txt\n"
         "CONFLICT (content): Merge conflict in f.txt\nerror: could not apply b87ae94... Local edit\n"
         "hint: Resolve all conflicts manually\nCould not apply b87ae94... Local edit\n",
         "error: could not apply b87ae94... Local edit"},
        {"Auto-merging f.txt\nCONFLICT (content): Merge conflict in f.txt\n"
         "Automatic merge failed; fix conflicts and then commit the result.\n",
         "CONFLICT (content): Merge conflict in f.txt"},
        {"error: Your local changes to the following files would be overwritten by checkout:\n\tf.txt\n"
         "Please commit your changes or stash them before you switch branches.\nAborting\n",
         "error: Your local changes to the following files would be overwritten by checkout:"},
        {"To /srv/r.git\n ! [rejected]  main -> main (fetch first)\nerror: failed to push some refs\n"
         "fatal: the remote end hung up\n",
         "fatal: the remote end hung up"},
        {"Applying: Local edit\nCould not apply 1234567... Local edit\n",
         "Could not apply 1234567... Local edit"},
        {"remote: error: denied by policy\r\n", "remote: error: denied by policy"},
        {"No local changes to save", "No local changes to save"},
        {"first line\n\nsecond line\n", "first line second line"},
        {"", ""},
    };
    // The whole message goes to the failure output, so a failing case can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(SourceControlRules::errorHeadline(c.message), c.headline) << c.message;
}

} // namespace

TEST(SourceControlRules, commitEnablement) {
    const QList<GitFileStatus> staged = {entry(GitFileChange::modified, std::nullopt)};
    const QList<GitFileStatus> unstagedOnly = {entry(std::nullopt, GitFileChange::modified),
                                               entry(std::nullopt, GitFileChange::untracked)};
    // A message of only whitespace, including a Unicode line separator, counts as empty.
    // Surrounding blanks around words still count as a message. With amend on, committing is
    // enabled whatever the message or staged files are.
    const struct {
        const char* name;
        bool amend;
        QString message;
        QList<GitFileStatus> status;
        bool enabled;
    } cases[] = {
        {"message and staged file", false, "Fix it", staged, true},
        {"blank message", false, " \n\t\u2028 ", staged, false},
        {"empty message", false, "", staged, false},
        {"nothing staged", false, "Fix it", unstagedOnly, false},
        {"clean tree", false, "Fix it", {}, false},
        {"surrounding blanks are still a message", false, "  Fix  \n", staged, true},
        {"amend with empty message and nothing staged", true, "", {}, true},
        {"amend with blank message", true, "  ", unstagedOnly, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canCommit(c.amend, c.message, c.status), c.enabled) << c.name;
}

// Each case gives the current branch, the branches and the remotes, and whether the current branch
// is missing its upstream. Without a branch name, or without any remote, nothing is missing. A
// remote-tracking branch with the current name does not count as the local branch. A current name
// that matches no listed branch, such as "HEAD", counts as missing.
TEST(SourceControlRules, upstreamMissingAndTheRemoteThatGetsIt) {
    const QList<GitRemote> upstreamOnly = {remote("upstream")};
    const struct {
        const char* name;
        QString current;
        QList<GitBranch> branches;
        QList<GitRemote> remotes;
        bool missing;
    } cases[] = {
        {"no branch name", "", {branch("main", false)}, upstreamOnly, false},
        {"branch with upstream", "main", {branch("main", false, "origin/main")}, upstreamOnly, false},
        {"branch without upstream", "main", {branch("main", false)}, upstreamOnly, true},
        {"empty upstream counts as none", "main", {branch("main", false, QString())}, upstreamOnly, true},
        {"no remote at all", "main", {branch("main", false)}, {}, false},
        {"only a remote-tracking branch of that name",
         "main",
         {branch("main", true, "x")},
         upstreamOnly,
         true},
        {"unknown current branch", "HEAD", {branch("main", false, "origin/main")}, upstreamOnly, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upstreamMissingForCurrent(c.current, c.branches, c.remotes), c.missing) << c.name;

    // "origin" is chosen even when it is not first in the list. Without it, "upstream" is chosen
    // here over "zeta". An empty list gives an empty string.
    EXPECT_EQ(upstreamRemote({remote("backup"), remote("origin")}), "origin");
    EXPECT_EQ(upstreamRemote({remote("upstream"), remote("zeta")}), "upstream");
    EXPECT_EQ(upstreamRemote({}), "");
}

// When both sides are set, the unstaged mark wins: added then deleted shows "D", and renamed then
// modified shows "M". A conflict shows "!" in orange. An entry with neither side set still gets a
// yellow mark.
TEST(SourceControlRules, statusMarkShowsTheWorkingTreeChangeFirst) {
    using C = GitFileChange;
    const struct {
        std::optional<C> staged, unstaged;
        StatusMark mark;
    } cases[] = {
        {C::modified, std::nullopt, {"M", SystemColor::yellow}},
        {C::added, std::nullopt, {"A", SystemColor::green}},
        {C::deleted, std::nullopt, {"D", SystemColor::red}},
        {C::renamed, std::nullopt, {"R", SystemColor::blue}},
        {C::copied, std::nullopt, {"C", SystemColor::blue}},
        {std::nullopt, C::untracked, {"U", SystemColor::green}},
        {C::conflicted, C::conflicted, {"!", SystemColor::orange}},
        {C::added, C::deleted, {"D", SystemColor::red}},
        {C::renamed, C::modified, {"M", SystemColor::yellow}},
        {std::nullopt, std::nullopt, {"\u00B7", SystemColor::yellow}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusMark(entry(c.staged, c.unstaged)), c.mark) << c.mark.letter.toStdString();
}

TEST(SourceControlRules, headerTextsAndNames) {
    // An empty branch name gets a placeholder instead of an empty title.
    EXPECT_EQ(branchTitle(""), "\u2014");
    EXPECT_EQ(branchTitle("feature/x"), "feature/x");
    // Nothing is shown only when both counts are zero; otherwise both arrows appear, even with a
    // zero count.
    EXPECT_EQ(aheadBehindText(0, 0), "");
    EXPECT_EQ(aheadBehindText(0, 3), "\u21910 \u21933");
    EXPECT_EQ(aheadBehindText(12, 0), "\u219112 \u21930");
    EXPECT_EQ(fileName("a/b/c d.txt"), "c d.txt");
    EXPECT_EQ(fileName("top.txt"), "top.txt");
    // A directory path keeps its trailing slash in the shown name.
    EXPECT_EQ(fileName("a/untracked dir/"), "untracked dir/");

    // Every tab must survive the trip to its raw value and back.
    for (SourceControlTab tab : SourceControlTabs::all())
        EXPECT_EQ(SourceControlTabs::fromRawValue(SourceControlTabs::rawValue(tab)), tab);
    EXPECT_EQ(SourceControlTabs::rawValue(SourceControlTab::stashes), "stashes");
    // The lookup is exact: a different case, an extra space, an empty string or a near name all
    // give nullopt.
    for (const char* other : {"Changes", "", "history ", "branch"})
        EXPECT_EQ(SourceControlTabs::fromRawValue(other), std::nullopt) << other;
}
