// The file tree's pure parts: symbols and tints, the sort, the git marks and one
// level of a listing.
#include "Features/FileTree/FileItem.h"
#include "Features/FileTree/FolderListing.h"
#include "Features/FileTree/GitBadge.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// gtest uses this overload when an EXPECT_EQ on two QStringLists fails, so the message shows e.g.
// ["m", "z", "a.txt"] and not the list's raw bytes.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "[\"" << list.join("\", \"").toStdString() << "\"]";
}
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a plain file item under the made-up folder "/p", with isDirectory false and the last
// member left empty; nothing on disk is touched.
FileItem file(const QString& name) {
    return {QStringLiteral("/p/") + name, name, false, {}};
}
// Same as file() but with isDirectory true, so the sort and icon rules treat the item as a folder.
FileItem folder(const QString& name) {
    return {QStringLiteral("/p/") + name, name, true, {}};
}

// Reduces items to their names in order, so a comparison of the result checks the order as well as
// the contents.
QStringList names(const QList<FileItem>& items) {
    QStringList out;
    for (const FileItem& item : items)
        out << item.name;
    return out;
}

// Builds a status entry whose pathBytes is the UTF-8 of path; a test that needs bytes differing
// from the text overwrites pathBytes afterwards.
GitFileStatus entry(const QString& path, std::optional<GitFileChange> staged,
                    std::optional<GitFileChange> unstaged) {
    GitFileStatus s;
    s.path = path;
    s.pathBytes = path.toUtf8();
    s.staged = staged;
    s.unstaged = unstaged;
    return s;
}

} // namespace

TEST(FileItem, symbolAndTintFollowTheLowerCasedExtension) {
    struct Case {
        FileItem item;
        const char* icon;
        std::optional<SystemColor> color;
    };
    // Extensions are compared lower-cased: "App.SWIFT" gives "swift" and orange. "notes." has an
    // empty extension and "Makefile" has none, so both fall back to "doc" with no tint.
    const Case cases[] = {
        {folder("Sources.swift"), "folder.fill",
         SystemColor::orange}, // a folder keeps its symbol, not its tint
        {folder("plain"), "folder.fill", std::nullopt},
        {file("App.SWIFT"), "swift", SystemColor::orange},
        {file("main.py"), "chevron.left.forwardslash.chevron.right", SystemColor::blue},
        {file("app.js"), "curlybraces", SystemColor::yellow},
        {file("app.ts"), "curlybraces", SystemColor::blue},
        {file("package.json"), "doc.text", SystemColor::green},
        {file("README.md"), "doc.richtext", SystemColor::purple},
        {file("index.html"), "globe", std::nullopt},
        {file("site.css"), "globe", std::nullopt},
        {file("Makefile"), "doc", std::nullopt},
        {file(".bashrc"), "doc", std::nullopt}, // a leading dot starts no extension
        {file("notes."), "doc", std::nullopt},
    };
    // Symbol and tint are checked separately and each failure names its item, so one wrong case
    // does not hide the others.
    for (const Case& c : cases) {
        EXPECT_EQ(fileItemIcon(c.item), QLatin1String(c.icon)) << c.item.name.toStdString();
        EXPECT_EQ(fileItemIconColor(c.item), c.color) << c.item.name.toStdString();
    }
}

TEST(FileItem, sortPutsFoldersFirstThenNamesCaseInsensitivelyWithDigitsAsCharacters) {
    struct Case {
        const char* what;
        QList<FileItem> in;
        QStringList out;
    };
    // "digits as characters" shows there is no numeric ordering: "file1" is a prefix of "file10",
    // and '1' sorts before '2'. The two "ReadMe" cases prove the sort is stable, since names equal
    // up to case keep their input order whichever way round they come.
    const Case cases[] = {
        {"folders first", {file("a.txt"), folder("z"), file("b"), folder("m")}, {"m", "z", "a.txt", "b"}},
        {"case-insensitive", {file("cherry"), file("Banana"), file("apple")}, {"apple", "Banana", "cherry"}},
        {"digits as characters",
         {file("file2"), file("file10"), file("file1")},
         {"file1", "file10", "file2"}},
        {"equal names keep the listing's order",
         {file("readme"), file("README"), file("ReadMe")},
         {"readme", "README", "ReadMe"}},
        {"same again reversed",
         {file("ReadMe"), file("README"), file("readme")},
         {"ReadMe", "README", "readme"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(sortFileItems(c.in)), c.out) << c.what;
}

TEST(GitBadge, filesTakeTheWorkTreeSideFirstAndUnmergedWins) {
    using C = GitFileChange;
    struct Case {
        const char* what;
        GitFileStatus status;
        const char* text; // empty: no badge
        SystemColor color;
    };
    // The work tree side (unstaged) is preferred over the index side, so added plus modified shows
    // "M". A conflict on either side, and both sides added or both deleted, gives "!". The colour
    // of "neither side" is never checked, because no badge is expected there.
    const Case cases[] = {
        {"untracked", entry("f", std::nullopt, C::untracked), "U", SystemColor::green},
        {"work tree wins", entry("f", C::added, C::modified), "M", SystemColor::yellow},
        {"index only", entry("f", C::added, std::nullopt), "A", SystemColor::green},
        {"deleted", entry("f", std::nullopt, C::deleted), "D", SystemColor::red},
        {"renamed (real new path)", entry("f", C::renamed, std::nullopt), "R", SystemColor::blue},
        {"copied", entry("f", C::copied, std::nullopt), "C", SystemColor::blue},
        {"unmerged U", entry("f", C::conflicted, C::modified), "!", SystemColor::orange},
        {"both added", entry("f", C::added, C::added), "!", SystemColor::orange},
        {"both deleted", entry("f", C::deleted, C::deleted), "!", SystemColor::orange},
        {"neither side", entry("f", std::nullopt, std::nullopt), "", SystemColor::yellow},
    };
    for (const Case& c : cases) {
        // Entry paths are relative to the root passed first: entry "f" under root "/repo" is the
        // file "/repo/f".
        const auto badge = gitBadge(QStringLiteral("/repo"), {c.status}, "/repo/f", false);
        // An empty text marks a case that expects no badge; *c.text is the first character, NUL
        // for "".
        if (!*c.text) {
            EXPECT_FALSE(badge) << c.what;
            continue;
        }
        ASSERT_TRUE(badge) << c.what;
        EXPECT_EQ(badge->text, QLatin1String(c.text)) << c.what;
        EXPECT_EQ(badge->color, c.color) << c.what;
    }
}

TEST(GitBadge, foldersSumUpTheEntriesBelowThem) {
    using C = GitFileChange;
    struct Case {
        const char* what;
        QList<GitFileStatus> status;
        const char* text;
    };
    // Below a folder the priority is conflict, then untracked, then modified, and a staged
    // addition still shows as "M". "src2/a" must not mark "/repo/src", so a folder owns only
    // entries under "src/", not every entry whose name starts with "src".
    const Case cases[] = {
        {"conflict beats untracked",
         {entry("src/new", std::nullopt, C::untracked), entry("src/deep/x", C::conflicted, C::conflicted)},
         "!"},
        {"untracked beats modified",
         {entry("src/a", C::modified, std::nullopt), entry("src/b", std::nullopt, C::untracked)},
         "U"},
        {"staged additions only", {entry("src/a", C::added, std::nullopt)}, "M"},
        {"an untracked folder entry marks the folder", {entry("src/", std::nullopt, C::untracked)}, "U"},
        {"a sibling whose name begins alike does not", {entry("src2/a", C::modified, std::nullopt)}, ""},
        {"nothing below", {entry("other/a", C::modified, std::nullopt)}, ""},
    };
    for (const Case& c : cases) {
        const auto badge = gitBadge(QStringLiteral("/repo"), c.status, "/repo/src", true);
        // value_or keeps a badge that is missing when one was expected from being dereferenced;
        // the case then fails as a text mismatch instead of crashing.
        if (!*c.text)
            EXPECT_FALSE(badge) << c.what;
        else
            EXPECT_EQ(badge.value_or(GitBadge{}).text, QLatin1String(c.text)) << c.what;
    }
}

TEST(GitBadge, noneWithoutRepositoryOutsideItOrForTheRootItself) {
    const QList<GitFileStatus> status = {entry("a", std::nullopt, GitFileChange::modified),
                                         entry("src/", std::nullopt, GitFileChange::untracked)};
    EXPECT_FALSE(gitBadge(std::nullopt, status, "/repo/a", false));
    EXPECT_FALSE(gitBadge(QStringLiteral("/proj"), status, "/proj2/a", false)); // beside, same prefix
    // The root itself gets no badge even though entries lie below it.
    EXPECT_FALSE(gitBadge(QStringLiteral("/repo"), status, "/repo", true));
    EXPECT_FALSE(
        gitBadge(QStringLiteral("/repo"), status, "/repo/src/x", false)); // folder entry, not its files
    // "/repo/./sub/../a" standardizes to "/repo/a", and "/repo/" to "/repo", so the entry "a"
    // matches.
    EXPECT_TRUE(gitBadge(QStringLiteral("/repo/"), status, "/repo/./sub/../a", false)); // standardized paths
    // The old form "old -> new" of a rename names no file.
    EXPECT_FALSE(gitBadge(QStringLiteral("/repo"), {entry("a -> b", GitFileChange::renamed, std::nullopt)},
                          "/repo/b", false));
}

// "caf\xE9" (not UTF-8) and its look-alike "caf\uFFFD" decode to the same text: only the
// bytes tell them apart, for files and for the folders above them.
TEST(GitBadge, namesThatShowAlikeAreMatchedByTheirBytes) {
    const QByteArray latin1 = "caf\xE9";
    const QByteArray lookAlike = "caf\xEF\xBF\xBD";
    // Checks the premise: as invalid UTF-8, 0xE9 decodes to U+FFFD, which is what the three bytes
    // EF BF BD encode, so both names give the same QString.
    ASSERT_EQ(QString::fromUtf8(latin1), QString::fromUtf8(lookAlike));
    const auto modified = [](const QByteArray& bytes) {
        GitFileStatus s = entry(QString::fromUtf8(bytes), std::nullopt, GitFileChange::modified);
        // entry() would store the UTF-8 of the decoded text, which is the look-alike bytes for
        // both names; putting back the raw bytes is what lets the two differ.
        s.pathBytes = bytes;
        return s;
    };
    // Each spelling takes a turn as the changed one while the other stays clean, so a match that
    // ignored the bytes would fail in one of the two rounds.
    for (const QByteArray& changed : {latin1, lookAlike}) {
        const QByteArray clean = changed == latin1 ? lookAlike : latin1;
        const QList<GitFileStatus> files = {modified(changed + ".txt")};
        EXPECT_TRUE(gitBadge(QStringLiteral("/repo"), files, "/repo/" + changed + ".txt", false));
        EXPECT_FALSE(gitBadge(QStringLiteral("/repo"), files, "/repo/" + clean + ".txt", false));
        const QList<GitFileStatus> below = {modified(changed + "/x.txt")};
        EXPECT_TRUE(gitBadge(QStringLiteral("/repo"), below, "/repo/" + changed, true));
        EXPECT_FALSE(gitBadge(QStringLiteral("/repo"), below, "/repo/" + clean, true));
    }
}

TEST(FolderListing, listsOneLevelWithoutHiddenEntriesAndLinksAsFiles) {
    QTemporaryDir dir(kelvotest::testHome() + "/list-XXXXXX");
    const QString root = dir.path();
    kelvotest::writeFile(root + "/b.txt", "b");
    kelvotest::writeFile(root + "/.hidden", "h");
    kelvotest::writeFile(root + "/.git/config", "c");
    kelvotest::writeFile(root + "/Pkg.app/Contents/x", "x"); // a package is a folder like any other
    kelvotest::writeFile(root + "/line\nbreak", "n");
    QDir().mkpath(root + "/empty");
    // "link" points at a folder and "loop" points at itself; with the fifo and a name holding a
    // line break, they cover entries that a listing could follow, block on or misparse.
    ASSERT_EQ(::symlink((root + "/empty").toUtf8().constData(), (root + "/link").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("loop", (root + "/loop").toUtf8().constData()), 0);
    ASSERT_EQ(::mkfifo((root + "/fifo").toUtf8().constData(), 0600), 0);

    const FolderListing listing = listFolder(root);
    ASSERT_FALSE(listing.error);
    // Folders come first ("empty", "Pkg.app"), then files, case-insensitively. ".hidden" and
    // ".git" are left out. "link" sorts among the files even though its target is a folder.
    EXPECT_EQ(names(listing.items),
              (QStringList{"empty", "Pkg.app", "b.txt", "fifo", "line\nbreak", "link", "loop"}));
    for (const FileItem& item : listing.items) {
        EXPECT_EQ(item.path, root + "/" + item.name);
        // Only real folders are directories: the link to "empty" stays a file, so listing does not
        // follow links.
        EXPECT_EQ(item.isDirectory, item.name == "empty" || item.name == "Pkg.app")
            << item.name.toStdString();
    }
}

TEST(FolderListing, aVanishedOrFileRootIsAnErrorWithItsReason) {
    QTemporaryDir dir(kelvotest::testHome() + "/list-XXXXXX");
    kelvotest::writeFile(dir.path() + "/file", "x");
    const FolderListing gone = listFolder(dir.path() + "/gone");
    ASSERT_TRUE(gone.error);
    // These are the strerror texts of ENOENT and ENOTDIR, carried into the error.
    EXPECT_TRUE(gone.error->contains("No such file or directory")) << gone.error->toStdString();
    const FolderListing notFolder = listFolder(dir.path() + "/file");
    ASSERT_TRUE(notFolder.error);
    EXPECT_TRUE(notFolder.error->contains("Not a directory")) << notFolder.error->toStdString();
    // A root that fails to list gives an error and no items, not a partial list.
    EXPECT_TRUE(notFolder.items.isEmpty());
}
