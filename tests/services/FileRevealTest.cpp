// Revealing a file: the file manager first, the folder next, and a notice in the window
// when neither can be done.
#include "Services/FileReveal.h"
#include "Services/UserNotices.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop. It records each path handed to the file manager and each folder it is
// asked to open, and answers with the two flags, so a case can choose which of them fails.
struct FakeDesktop {
    bool fileManagerAnswers = true;
    bool folderOpens = true;
    QStringList shown;
    QList<QUrl> opened;

    FileReveal::Desktop desktop() {
        FileReveal::Desktop d;
        // The answer comes at once, before showItem returns.
        d.showItem = [this](const QString& path, std::function<void(bool)> answered) {
            shown << path;
            answered(fileManagerAnswers);
        };
        // Whether the folder opened is reported by folderOpens alone.
        d.openFolder = [this](const QUrl& folder) {
            opened << folder;
            return folderOpens;
        };
        return d;
    }
};

} // namespace

// The table shows the order. An existing file goes to the file manager first and to its folder
// only when that fails. A missing file skips the file manager and goes straight to its folder. A
// missing folder is asked of neither, and a notice is posted.
TEST(FileReveal, fallsBackToTheFolderAndSaysSoWhenNothingCanShowTheFile) {
    QTemporaryDir dir(kelvotest::testHome() + "/reveal-XXXXXX");
    const QString file = dir.path() + "/here.txt";
    QFile(file).open(QIODevice::WriteOnly);
    const QUrl folder = QUrl::fromLocalFile(dir.path());

    struct Case {
        const char* name;
        QString path;
        bool fileManagerAnswers, folderOpens;
        QStringList shown;
        QList<QUrl> opened;
        bool notice;
    };
    const Case cases[] = {
        {"file manager shows it", file, true, true, {file}, {}, false},
        {"no file manager: the folder opens", file, false, true, {file}, {folder}, false},
        {"nothing can show it", file, false, false, {file}, {folder}, true},
        {"deleted file: its folder", dir.path() + "/gone.txt", true, true, {}, {folder}, false},
        {"deleted file, no folder opener", dir.path() + "/gone.txt", true, false, {}, {folder}, true},
        {"deleted folder", dir.path() + "/gone/gone.txt", true, true, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop fake;
        fake.fileManagerAnswers = c.fileManagerAnswers;
        fake.folderOpens = c.folderOpens;
        QList<UserNotice> notices;
        // Notices are collected only while reveal runs. The connection is dropped before the next
        // case, so each case counts only its own notices.
        const QMetaObject::Connection listening = QObject::connect(
            &UserNotices::shared(), &UserNotices::posted, [&notices](const UserNotice& n) { notices << n; });
        FileReveal::reveal(c.path, fake.desktop());
        QObject::disconnect(listening);
        EXPECT_EQ(fake.shown, c.shown);
        EXPECT_EQ(fake.opened, c.opened);
        // ASSERT ends the case here when the count is wrong, before notices.first() is read.
        ASSERT_EQ(notices.count(), c.notice ? 1 : 0);
        if (c.notice) {
            const UserNotice& notice = notices.first();
            EXPECT_EQ(notice.title, "The file couldn’t be revealed.");
            // The message must name the path that was asked for, not only its folder.
            EXPECT_TRUE(notice.message.contains(c.path)) << notice.message.toStdString();
        }
    }
}
