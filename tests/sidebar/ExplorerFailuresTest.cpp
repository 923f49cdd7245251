// A folder the Explorer cannot list, and a file it cannot open, say why in the window with
// the system's own reason.
#include "App/AppState.h"
#include "App/FilePanels.h"
#include "Eventually.h"
#include "NoPanels.h"
#include "Services/Console.h"
#include "Services/UserDefaults.h"
#include "Services/UserNotices.h"
#include "TestEnvironment.h"
#include "Views/MainWindow.h"
#include "Views/Sidebar/FileTreeModel.h"
#include "Views/Sidebar/FileTreeView.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/WorkbenchView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Explorer {
    QTemporaryDir dir{kelvotest::testHome() + "/explorer-XXXXXX"};
    UserDefaults defaults{dir.path() + "/preferences.ini"};
    NoPanels panels;
    AppState state{defaults, &panels};
    MainWindow window{state, {}};

    Explorer() {
        window.resize(1200, 800);
        window.show();
        Console::setSink([](const QString&) {});
    }
    ~Explorer() { Console::setSink({}); }
    FileTreeView* tree() const {
        return qobject_cast<FileTreeView*>(
            qobject_cast<SidebarView*>(window.workbench()->sidebar())->panel());
    }
    // Opens `folder` as the project and waits until its listing is done.
    void openProject(const QString& folder) {
        state.setCurrentProject(QUrl::fromLocalFile(folder));
        ASSERT_EVENTUALLY_EQ(tree()->model()->pendingListings(), 0);
    }
    int rowOf(const QString& name) const {
        FileTreeModel* model = tree()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name)
                return row;
        return -1;
    }
};

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Root reads every folder whatever its mode. Without these two capabilities it is held to
// the mode bits like any user; threads started afterwards (the listing workers) inherit that.
bool dropFileAccessOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

TEST(ExplorerFailures, aLinkLoopSaysSoAsProjectAndAsAFileToOpen) {
    Explorer e;
    const QString folder = e.dir.path() + "/project";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(kelvotest::writeFile(folder + "/plain.txt", "x"));
    ASSERT_TRUE(QFile::link(folder + "/loop", folder + "/loop"));
    e.openProject(folder);
    EXPECT_TRUE(e.tree()->failureLabel()->isHidden());

    // The link is a row; opening it says why it cannot be opened, not that it is missing.
    QList<UserNotice> notices;
    QObject context;
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, &context,
                     [&](const UserNotice& notice) { notices << notice; });
    ASSERT_GE(e.rowOf("loop"), 0);
    e.state.openFile(QUrl::fromLocalFile(folder + "/loop"));
    ASSERT_EVENTUALLY_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].message.contains(reason(ELOOP))) << notices[0].message.toStdString();
    EXPECT_FALSE(notices[0].message.contains("doesn’t exist"));

    // A project that is the loop itself: the Explorer says why it is empty.
    e.openProject(folder + "/loop");
    EXPECT_TRUE(e.tree()->failureLabel()->isVisible());
    EXPECT_TRUE(e.tree()->failureLabel()->text().contains(reason(ELOOP)))
        << e.tree()->failureLabel()->text().toStdString();
    // A project that lists clears it.
    e.openProject(folder);
    EXPECT_TRUE(e.tree()->failureLabel()->isHidden());
}

// In a process of its own: the capabilities are not given back.
TEST(ExplorerFailures, aFolderThatMayNotBeReadSaysPermissionDenied) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && !dropFileAccessOverride())
                std::exit(10);
            Explorer e;
            const QString folder = e.dir.path() + "/project";
            QDir().mkpath(folder + "/locked");
            kelvotest::writeFile(folder + "/locked/secret.txt", "s");
            kelvotest::writeFile(folder + "/open.txt", "o");
            ::chmod(QFile::encodeName(folder + "/locked").constData(), 0);
            e.openProject(folder);
            FileTreeModel* model = e.tree()->model();
            const int locked = e.rowOf("locked");
            if (locked < 0 || !e.tree()->failureLabel()->isHidden())
                std::exit(11);
            e.tree()->list()->expand(model->index(locked, 0));
            if (!QTest::qWaitFor([&] { return e.tree()->failureLabel()->isVisible(); }, 10000))
                std::exit(12);
            const QString shown = e.tree()->failureLabel()->text();
            ::chmod(QFile::encodeName(folder + "/locked").constData(), 0700);
            if (!shown.contains(reason(EACCES)) || !shown.contains("locked"))
                std::exit(13);
            std::exit(model->rowCount(model->index(locked, 0)) == 0 ? 0 : 14);
        },
        testing::ExitedWithCode(0), "");
}
