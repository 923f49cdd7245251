// Reading and writing document files: strict UTF-8, the size limit, and saves that keep
// links, owner and mode and never leave a file cut short.
#include "Services/TextFiles.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TextFiles::decodeStrict;
using TextFiles::writeFile;

// Paths become the platform's file-name bytes, the form that both the POSIX calls and TextFiles
// take.
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// A failed stat counts as a test failure and yields the zeroed struct.
struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(native(path).constData(), &st), 0) << path.toStdString();
    return st;
}

class TextFilesTest : public testing::Test {
protected:
    // The write hook is reset after every test, so a fake full disk left by a failing test cannot
    // reach the next one.
    void TearDown() override { TextFiles::setWriteFunctionForTesting({}); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Each test gets its own temporary folder under the test home, which is removed with the
    // fixture.
    QTemporaryDir dir{kelvotest::testHome() + "/textfiles-XXXXXX"};
};

// Every valid input, the empty one and one with a NUL inside among them, must come back as exactly
// its bytes. Every invalid one is refused with an error that gives the place of the fault.
TEST(TextFilesDecode, acceptsUTF8AsItsExactBytesAndRejectsTheRestSayingWhere) {
    const QByteArray valid[] = {
        "",
        "plain\r\nascii\r",
        "\xEF\xBB\xBF"
        "bom kept",
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "two kept",
        "\xEF\xBB\xBF",
        "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF",
        "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF \xE2\x80\xA8 \xC2\x85",
        QByteArray("nul\0inside", 10),
    };
    for (const QByteArray& bytes : valid) {
        const auto text = decodeStrict(bytes);
        ASSERT_TRUE(text.has_value()) << bytes.toHex().toStdString();
        // Re-encoding must give back the input, so nothing was added, dropped or replaced in
        // decoding.
        EXPECT_EQ(text->toUtf8(), bytes);
    }
    const struct {
        QByteArray bytes;
        // offset is the zero-based index where the first invalid sequence begins. For a sequence
        // cut short at the end, that is its first byte.
        qsizetype offset;
    } invalid[] = {
        {"\xFF", 0},
        {"ok \x80", 3},          // a continuation byte with no start
        {"\xC0\x80", 0},         // overlong NUL
        {"\xC1\xBF", 0},         // overlong
        {"\xE0\x9F\xBF", 0},     // overlong three-byte form
        {"abc\xED\xA0\x80", 3},  // a surrogate
        {"\xF0\x8F\xBF\xBF", 0}, // overlong four-byte form
        {"\xF4\x90\x80\x80", 0}, // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"cut \xE2\x82", 4},         // cut short at the end
        {"12345678\xE2\x28\xA1", 8}, // a bad second byte after a run of ASCII
        {"caf\xE9 au lait", 3},      // Latin-1
    };
    for (const auto& c : invalid) {
        QString error;
        EXPECT_FALSE(decodeStrict(c.bytes, &error).has_value()) << c.bytes.toHex().toStdString();
        EXPECT_EQ(TextFiles::firstInvalidUtf8Byte(c.bytes), c.offset) << c.bytes.toHex().toStdString();
        EXPECT_TRUE(error.contains("not valid UTF-8")) << error.toStdString();
        // The message counts bytes from one, so the offset is raised by one: offset 3 must read
        // "byte 4 ". The trailing space keeps "byte 1" from matching inside "byte 12".
        EXPECT_TRUE(error.contains(QStringLiteral("byte %1 ").arg(c.offset + 1))) << error.toStdString();
        // Qt's own decoder agrees that these are not UTF-8.
        QStringDecoder qt(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = qt.decode(c.bytes);
        // Stateless mode keeps no bytes back for a later call, so a sequence cut at the end counts
        // as an error now.
        EXPECT_TRUE(qt.hasError()) << c.bytes.toHex().toStdString();
    }
}

TEST_F(TextFilesTest, aFileLargerThanTheLimitIsRefusedWithoutReadingIt) {
    QFile sparse(path("big.txt"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // Resizing without writing leaves the file mostly unallocated where sparse files are
    // supported, so no real 3 GB is needed. readFile must refuse the file from its size alone.
    ASSERT_TRUE(sparse.resize(qint64(3) * 1024 * 1024 * 1024));
    sparse.close();
    QString error;
    EXPECT_FALSE(TextFiles::readFile(native(path("big.txt")), "big.txt", &error).has_value());
    // Both sizes are shown with one decimal: 3 GiB as "3.0 GB" and the limit as "64.0 MB".
    EXPECT_EQ(error, QString::fromUtf8(
                         "The file “big.txt” is 3.0 GB, larger than the 64.0 MB the editor can open."));

    ASSERT_TRUE(kelvotest::writeFile(path("small.txt"), "text"));
    const auto contents = TextFiles::readFile(native(path("small.txt")), "small.txt", &error);
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(contents->bytes, "text");
    // The stamp returned with the contents must equal one taken afterwards, so a later comparison
    // sees the file unchanged.
    EXPECT_EQ(contents->stamp, TextFiles::stampOf(native(path("small.txt"))));
}

TEST_F(TextFilesTest, savingKeepsHardLinksSymbolicLinksAndTheMode) {
    ASSERT_TRUE(kelvotest::writeFile(path("hard1.txt"), "old"));
    ASSERT_EQ(::link(native(path("hard1.txt")).constData(), native(path("hard2.txt")).constData()), 0);
    ASSERT_TRUE(kelvotest::writeFile(path("target.txt"), "old"));
    ASSERT_EQ(::symlink("target.txt", native(path("link.txt")).constData()), 0);
    ASSERT_TRUE(kelvotest::writeFile(path("script.sh"), "old"));
    ASSERT_EQ(::chmod(native(path("script.sh")).constData(), 0751), 0);
    // The inode is taken before the save. The same inode and a link count of 2 afterwards show the
    // file was rewritten in place, not replaced by a new one.
    const ino_t hardInode = statOf(path("hard1.txt")).st_ino;

    QString error;
    for (const char* name : {"hard1.txt", "link.txt", "script.sh"})
        ASSERT_TRUE(writeFile(native(path(name)), "new text", &error).has_value())
            << name << error.toStdString();

    EXPECT_EQ(kelvotest::readFile(path("hard2.txt")), "new text");
    EXPECT_EQ(statOf(path("hard1.txt")).st_ino, hardInode);
    EXPECT_EQ(statOf(path("hard1.txt")).st_nlink, 2u);
    // link.txt must still be a symbolic link, and the text must have gone to its target.
    EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(kelvotest::readFile(path("target.txt")), "new text");
    // The mask 07777 keeps the setuid, setgid and sticky bits, so those must match 0751 as well.
    EXPECT_EQ(statOf(path("script.sh")).st_mode & 07777, 0751u);
    // A shorter text leaves no tail of the longer one.
    ASSERT_TRUE(writeFile(native(path("hard1.txt")), "x", &error).has_value());
    // This is read through the other link. Plain "x" shows the old eight bytes of "new text" were
    // cut off.
    EXPECT_EQ(kelvotest::readFile(path("hard2.txt")), "x");
    // A new file gets the usual mode; nothing is left beside the files.
    ASSERT_TRUE(writeFile(native(path("fresh.txt")), "fresh", &error).has_value());
    // The umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A new file must have 0666 less the umask bits; with a umask of 022 that is 0644.
    EXPECT_EQ(statOf(path("fresh.txt")).st_mode & 0777, 0666u & ~mask);
    // The six entries are hard1, hard2, target, link, script.sh and fresh, so no temporary copy is
    // left.
    EXPECT_EQ(entries().size(), 6);
}

TEST_F(TextFilesTest, savingAnotherUsersFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs the superuser";
    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    for (const char* name : {"theirs.txt", "theirs-linked.txt"}) {
        ASSERT_TRUE(kelvotest::writeFile(path(name), "old"));
        ASSERT_EQ(::chown(native(path(name)).constData(), nobody, nogroup), 0);
        ASSERT_EQ(::chmod(native(path(name)).constData(), 0640), 0);
    }
    // The second name forces theirs-linked.txt to be written in place. theirs.txt has one link and
    // may be replaced by a copy, which must then be given back its owner, group and mode.
    ASSERT_EQ(
        ::link(native(path("theirs-linked.txt")).constData(), native(path("other-name.txt")).constData()), 0);
    QString error;
    for (const char* name : {"theirs.txt", "theirs-linked.txt"}) {
        ASSERT_TRUE(writeFile(native(path(name)), "new", &error).has_value()) << error.toStdString();
        const struct stat st = statOf(path(name));
        EXPECT_EQ(st.st_uid, nobody) << name;
        EXPECT_EQ(st.st_gid, nogroup) << name;
        EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
        EXPECT_EQ(kelvotest::readFile(path(name)), "new");
    }
}

TEST_F(TextFilesTest, aFullDiskSaysSoAndLeavesTheFileAsItWas) {
    ASSERT_TRUE(kelvotest::writeFile(path("plain.txt"), "original text"));
    ASSERT_TRUE(kelvotest::writeFile(path("hard1.txt"), "original text"));
    ASSERT_EQ(::link(native(path("hard1.txt")).constData(), native(path("hard2.txt")).constData()), 0);
    const QByteArray longer(100000, 'n');
    // The disk takes a little of each write and then is full.
    TextFiles::setWriteFunctionForTesting([](int fd, const void* data, size_t size) -> ssize_t {
        static thread_local size_t taken = 0;
        if (taken >= 4096) {
            taken = 0;
            errno = ENOSPC;
            return -1;
        }
        // n is capped at what is left of the 4096, so one call can write fewer bytes than it was
        // asked for.
        const size_t n = std::min<size_t>(size, 4096 - taken);
        taken += n;
        return ::write(fd, data, n);
    });
    for (const char* name : {"plain.txt", "hard1.txt", "new.txt"}) {
        QString error;
        EXPECT_FALSE(writeFile(native(path(name)), longer, &error).has_value()) << name;
        // The error is the system's message for ENOSPC, unchanged.
        EXPECT_EQ(error, "No space left on device") << name;
    }
    TextFiles::setWriteFunctionForTesting({});
    EXPECT_EQ(kelvotest::readFile(path("plain.txt")), "original text");
    EXPECT_EQ(kelvotest::readFile(path("hard2.txt")), "original text");
    EXPECT_FALSE(QFileInfo::exists(path("new.txt")));
    // The three entries are plain.txt, hard1 and hard2: new.txt was never left, and neither was a
    // partial copy.
    EXPECT_EQ(entries().size(), 3); // no half-written copy left behind
}

} // namespace

namespace {

// A 64 KiB tmpfs gives a real ENOSPC rather than a faked one.
TEST_F(TextFilesTest, aRealFullDiskSaysSoAndLeavesTheFileAsItWas) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs the superuser";
    const QString disk = path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    if (kelvotest::runProgram("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk}) != 0)
        GTEST_SKIP() << "no tmpfs could be mounted here";
    const QString file = disk + "/notes.txt";
    ASSERT_TRUE(kelvotest::writeFile(file, "original text"));
    ASSERT_TRUE(kelvotest::writeFile(disk + "/hard2.txt", ""));
    ASSERT_TRUE(QFile::remove(disk + "/hard2.txt"));
    // The second name makes notes.txt take the in-place way of writing.
    ASSERT_EQ(::link(native(file).constData(), native(disk + "/hard2.txt").constData()), 0);
    QString error;
    // Both ways of writing: a copy beside it (a second file) and in place (hard links).
    const auto replaced = writeFile(native(disk + "/other.txt"), QByteArray(200 * 1024, 'x'), &error);
    // The next save reuses error, so the first message is copied out now.
    const QString replacedError = error;
    const auto inPlace = writeFile(native(file), QByteArray(200 * 1024, 'y'), &error);
    // Contents and entries are read while still mounted, because after umount the folder no longer
    // shows the tmpfs's files.
    const QByteArray afterwards = kelvotest::readFile(file);
    const QStringList left = QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    kelvotest::runProgram("umount", {disk});
    EXPECT_FALSE(replaced.has_value());
    EXPECT_EQ(replacedError, "No space left on device");
    EXPECT_FALSE(inPlace.has_value());
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(afterwards, "original text");
    // Only the two names of the linked file remain: no other.txt and no temporary copy.
    EXPECT_EQ(left, (QStringList{"hard2.txt", "notes.txt"}));
}

} // namespace
