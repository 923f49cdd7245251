/*
 * Checks that saving keeps a file's mode bits. An executable script keeps its bits with its new
 * content, and a read-only file is refused with a printed reason, leaving its text and mode as
 * they were.
 */
#include "AppStateFixture.h"

#include <QFileInfo>

namespace {

constexpr auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Read, write and execute for the owner, and read and execute for group and others, which is 0755.
constexpr auto script = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther;

// The mode bits chmod knows (without Qt's "user" mirror of the owner bits).
QFileDevice::Permissions modeOf(const QString& path) {
    constexpr auto owners = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Qt's "user" flags describe the current user's access rather than a mode bit, so they are
    // masked off to compare with the chmod bits alone.
    return QFileInfo(path).permissions() & owners;
}

TEST_F(AppStateTest, saveKeepsAnExecutableFileExecutable) {
    state->openFile(makeFile("run.sh", "echo old\n"));
    // The mode is set after the file is opened, so the check only passes if saving keeps the mode
    // the file has on disk at the time of the save.
    ASSERT_TRUE(QFile::setPermissions(path("run.sh"), script));
    state->currentDocument()->setContent("echo new\n");
    state->saveCurrentDocument();
    EXPECT_EQ(kelvotest::readFile(path("run.sh")), "echo new\n");
    EXPECT_EQ(modeOf(path("run.sh")), QFileDevice::Permissions(script));
}

TEST_F(AppStateTest, aReadOnlyFileIsRefusedClearlyAndKeepsItsMode) {
    state->openFile(makeFile("ro.txt", "old"));
    ASSERT_TRUE(QFile::setPermissions(path("ro.txt"), readOnly));
    const DocumentPtr doc = state->currentDocument();
    doc->setContent("new");
    state->saveCurrentDocument();
    // Also for the superuser, whom the mode alone tells: the file is untouched and the
    // reason printed.
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(kelvotest::readFile(path("ro.txt")), "old");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("Error saving: "));
    EXPECT_EQ(modeOf(path("ro.txt")), QFileDevice::Permissions(readOnly));
}

} // namespace
