// Staging, unstaging, discarding, diffs and hunk staging on files with awkward names.
#include "GitFixture.h"

#include "Features/SourceControl/DiffParser.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using gitfixture::processQueuedEvents;
using gitfixture::Repo;
using gitfixture::statusSummary;

const QString umlaut = QString::fromUtf8("\xC3\xA4pfel.txt");

// Files whose names git would read as patterns or magic unless told to take them literally.
const QStringList awkwardNames = {"[id].tsx", "i.tsx", "*.c", "a.c", ":!z", "z", "with space.txt", umlaut};

Repo awkwardRepo() {
    Repo repo("awkward");
    for (const QString& name : awkwardNames)
        repo.write(name, "one\n");
    repo.commitAll("names");
    for (const QString& name : awkwardNames)
        repo.write(name, "two\n");
    return repo;
}

TEST(GitServiceFiles, pathsAreTakenLiterally) {
    Repo repo = awkwardRepo();
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    QStringList allModified;
    for (const QString& name : awkwardNames)
        allModified << QStringLiteral(" M ") + name;
    allModified.sort();
    QStringList shown = statusSummary(git);
    shown.sort();
    EXPECT_EQ(shown, allModified); // real paths: no quotes, no escapes

    git.stage({"[id].tsx", "*.c", ":!z", umlaut});
    QStringList staged;
    for (const GitFileStatus& s : git.status()) {
        if (s.staged)
            staged << s.path;
    }
    staged.sort();
    QStringList expected = {"*.c", ":!z", "[id].tsx", umlaut};
    expected.sort();
    EXPECT_EQ(staged, expected);

    git.unstage({"*.c", "[id].tsx", ":!z"});
    git.discardChanges({":!z", "with space.txt"});
    EXPECT_EQ(repo.read(":!z"), QByteArray("one\n"));
    EXPECT_EQ(repo.read("z"), QByteArray("two\n"));
    EXPECT_EQ(repo.read("with space.txt"), QByteArray("one\n"));
    shown = statusSummary(git);
    shown.sort();
    expected = QStringList{" M *.c", " M [id].tsx", " M a.c", " M i.tsx", " M z", "M  " + umlaut};
    // ":!z" is back to its committed text; "z" was not touched.
    expected.sort();
    EXPECT_EQ(shown, expected);

    // The diff of "*.c" is that file's alone.
    const QList<DiffFile> files = DiffParser::parse(git.diff("*.c", false));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].path, "*.c");
    const QList<DiffFile> stagedFiles = DiffParser::parse(git.diff(umlaut, true));
    ASSERT_EQ(stagedFiles.size(), 1);
    EXPECT_EQ(stagedFiles[0].path, umlaut);

    // Empty lists ask git nothing (an empty "reset --" would unstage everything).
    git.unstage({});
    EXPECT_TRUE(statusSummary(git).contains("M  " + umlaut));

    git.stageAll();
    for (const GitFileStatus& s : git.status())
        EXPECT_EQ(s.unstaged, std::nullopt) << s.path.toStdString();
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), std::nullopt);
}

TEST(GitServiceFiles, unstagingARenameRestoresBothPaths) {
    Repo repo("rename");
    repo.write("old name.txt", "content\n");
    repo.commitAll("first");
    repo.git({"mv", "old name.txt", "new name.txt"});
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    EXPECT_EQ(statusSummary(git), (QStringList{"R  new name.txt <-old name.txt"}));
    git.unstage({"new name.txt"});
    QStringList shown = statusSummary(git);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{" D old name.txt", "?? new name.txt"}));
}

TEST(GitServiceFiles, diffsIgnoreUserDiffSettings) {
    Repo repo = awkwardRepo();
    repo.git({"config", "diff.noprefix", "true"});
    repo.git({"config", "color.diff", "always"});
    repo.git({"config", "diff.external", "false"});
    repo.git({"config", "diff.upper.textconv", "tr a-z A-Z"});
    repo.write(".gitattributes", "*.tsx diff=upper\n");
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    git.setTrusted(true); // its configuration names programs: unusual
    const QString text = git.diff("[id].tsx", false);
    EXPECT_TRUE(text.startsWith("diff --git a/[id].tsx b/[id].tsx\n")) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x1B)));
    EXPECT_TRUE(text.contains("\n-one\n+two\n")) << text.toStdString();
}

TEST(GitServiceFiles, oneHunkIsStagedAndUnstagedThroughStandardInput) {
    Repo repo("hunks");
    QByteArray original;
    for (int i = 1; i <= 40; ++i)
        original += "line " + QByteArray::number(i) + "\n";
    const QString name = QString::fromUtf8("d\xC3\xA4tei mit -- strich.txt");
    repo.write(name, original);
    repo.commitAll("first");
    QByteArray changed = original;
    changed.replace("line 2\n", "line two\n");
    changed.replace("line 38\n", "-- line 38\n");
    repo.write(name, changed);

    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    const QList<DiffFile> files = DiffParser::parse(git.diff(name, false));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].path, name);
    ASSERT_EQ(files[0].hunks.size(), 2);

    const std::optional<QString> second = files[0].patch(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(git.applyPartialPatch(*second, false), GitOpResult::success());
    const QString staged = git.diff(name, true);
    EXPECT_TRUE(staged.contains("+-- line 38\n")) << staged.toStdString();
    EXPECT_FALSE(staged.contains("line two"));
    EXPECT_EQ(statusSummary(git), (QStringList{"MM " + name}));

    // Taking the same hunk back out of the index.
    const QList<DiffFile> stagedFiles = DiffParser::parse(staged);
    ASSERT_EQ(stagedFiles.size(), 1);
    EXPECT_EQ(git.applyPartialPatch(*stagedFiles[0].patch(0), true), GitOpResult::success());
    EXPECT_EQ(git.diff(name, true), "");
    EXPECT_EQ(statusSummary(git), (QStringList{" M " + name}));

    // A patch git rejects: its message is returned and published; status stays as it was.
    const GitOpResult rejected = git.applyPartialPatch("diff --git a/nope b/nope\n--- a/nope\n+++ b/nope\n"
                                                       "@@ -1 +1 @@\n-x\n+y\n",
                                                       false);
    ASSERT_TRUE(rejected.isFailure());
    EXPECT_TRUE(rejected.message().contains("nope")) << rejected.message().toStdString();
    processQueuedEvents();
    EXPECT_EQ(git.lastError(), rejected.message());
}

TEST(GitServiceFiles, largeOutputAndInputDoNotStallGit) {
    Repo repo("large");
    QByteArray big;
    for (int i = 0; i < 120000; ++i)
        big += "a fairly ordinary line of text number " + QByteArray::number(i) + "\n";
    repo.write("big.txt", big);
    repo.commitAll("big");
    QByteArray changed = big;
    changed.replace("ordinary", "changed");
    repo.write("big.txt", changed);

    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    const QString text = git.diff("big.txt", false); // about 10 MB through the pipe
    const QList<DiffFile> files = DiffParser::parse(text);
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(files[0].hunks.size(), 1);
    EXPECT_EQ(files[0].hunks[0].lines.size(), 1 + 2 * 120000);
    // The whole patch goes to git's standard input.
    EXPECT_EQ(git.applyPartialPatch(*files[0].patch(0), false), GitOpResult::success());
    EXPECT_EQ(statusSummary(git), (QStringList{"M  big.txt"}));
}

} // namespace

namespace {

// Files by their real bytes: "caf\xE9.txt" is not UTF-8, and its text is the same as that of
// the look-alike "caf\uFFFD.txt".
const QByteArray latin1Name = "caf\xE9.txt";
const QByteArray lookAlikeName = "caf\xEF\xBF\xBD.txt";

void writeNative(const QString& repo, const QByteArray& name, const QByteArray& content) {
    const int fd =
        ::open((QFile::encodeName(repo) + "/" + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

QByteArray readNative(const QString& repo, const QByteArray& name) {
    QByteArray content(64, '\0');
    const int fd = ::open((QFile::encodeName(repo) + "/" + name).constData(), O_RDONLY);
    const ssize_t read = fd >= 0 ? ::read(fd, content.data(), size_t(content.size())) : -1;
    if (fd >= 0)
        ::close(fd);
    return read >= 0 ? content.left(read) : QByteArray();
}

} // namespace

// Staging and discarding by the path a row shows act on the file git listed under it, never on a
// look-alike; when both are listed the path could mean either, and nothing is done.
TEST(GitServiceFiles, aNameThatIsNotUtf8IsStagedAndDiscardedByItsOwnBytes) {
    Repo repo("bytes");
    writeNative(repo.path(), latin1Name, "one\n");
    writeNative(repo.path(), lookAlikeName, "one\n");
    repo.commitAll("both");
    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    const QString shown = QString::fromUtf8(latin1Name);

    for (const QByteArray& changed : {latin1Name, lookAlikeName}) {
        const QByteArray other = changed == latin1Name ? lookAlikeName : latin1Name;
        writeNative(repo.path(), changed, "two\n");
        git.refreshStatus();
        git.stage({shown});
        EXPECT_EQ(repo.git({"diff", "--cached", "--name-only", "-z"}), changed + '\0');
        git.unstage({shown});
        EXPECT_TRUE(repo.git({"diff", "--cached", "--name-only", "-z"}).isEmpty());
        git.discardChanges({shown});
        EXPECT_EQ(readNative(repo.path(), changed), "one\n");
        EXPECT_EQ(readNative(repo.path(), other), "one\n");
    }

    // Both changed: the shown path names two entries, so neither is discarded.
    writeNative(repo.path(), latin1Name, "mine\n");
    writeNative(repo.path(), lookAlikeName, "also mine\n");
    git.refreshStatus();
    ASSERT_EQ(git.status().size(), 2);
    git.discardChanges({shown});
    EXPECT_EQ(readNative(repo.path(), latin1Name), "mine\n");
    EXPECT_EQ(readNative(repo.path(), lookAlikeName), "also mine\n");
    processQueuedEvents();
    ASSERT_TRUE(git.lastError());
    EXPECT_TRUE(git.lastError()->contains("names more than one file")) << git.lastError()->toStdString();
}
