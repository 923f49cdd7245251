#include "Features/AutoUpdate/UninstallService.h"
#include "Services/AppPaths.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"
#include "links/LinksTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace UninstallService;

namespace {

// A plan of throw-away items, and seams that record what happens, in order.
struct Fixture {
    QTemporaryDir dir{kelvotest::testHome() + "/uninstall-XXXXXX"};
    Plan plan;
    QStringList events;
    QStringList failing; // paths whose move fails
    Choice answer = Choice::cancel;
    QString askedText;

    Fixture() {
        plan.appBundle = make("bin/KelvoEdit", false);
        plan.desktopEntry = make("applications/kelvoedit.desktop", false);
        plan.supportDir = make("data/KelvoEdit", true);
        plan.cachesDir = make("cache/KelvoEdit", true);
        plan.preferences = make("config/KelvoEdit.conf", false);
    }
    QUrl make(const QString& relative, bool folder) {
        const QString path = dir.path() + "/" + relative;
        if (folder)
            QDir().mkpath(path);
        else
            kelvotest::writeFile(path, "x");
        return QUrl::fromLocalFile(path);
    }
    Seams seams() {
        Seams s;
        s.ask = [this](const QString& message, const QString& text) {
            events << "ask " + message;
            askedText = text;
            return answer;
        };
        s.moveToTrash = [this](const QString& path, QString* error) {
            events << "trash " + QFileInfo(path).fileName();
            if (failing.contains(path)) {
                *error = "Permission denied";
                return false;
            }
            return true;
        };
        s.reportFailures = [this](const QString& message, const QString& details) {
            events << "report " + message + "\n" + details;
        };
        s.quit = [this] { events << "quit"; };
        return s;
    }
    QString path(const std::optional<QUrl>& url) const { return url->toLocalFile(); }
};

} // namespace

TEST(UninstallService, planMapsToThisDesktopsFolders) {
    const Plan plan = currentPlan();
    EXPECT_EQ(plan.appBundle, QUrl::fromLocalFile(AppPaths::applicationExecutable()));
    EXPECT_EQ(plan.supportDir, QUrl::fromLocalFile(AppPaths::applicationSupportDirectory()));
    EXPECT_EQ(plan.cachesDir, QUrl::fromLocalFile(AppPaths::cacheDirectory()));
    EXPECT_EQ(plan.preferences, QUrl::fromLocalFile(AppPaths::preferencesFile()));
    EXPECT_EQ(plan.desktopEntry,
              QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                                  "/kelvoedit.desktop"));
    EXPECT_FALSE(plan.savedState) << "no saved-state folder on this desktop";
}

TEST(UninstallService, alertListsWhatExistsInOrder) {
    Fixture f;
    QFile::remove(f.path(f.plan.preferences));
    f.plan.savedState = QUrl::fromLocalFile(f.dir.path() + "/never-made");
    const QString expected = "  \u2022 App bundle: " + f.path(f.plan.appBundle) + "\n" +
                             "  \u2022 Desktop entry: " + f.path(f.plan.desktopEntry) + "\n" +
                             "  \u2022 Application Support: " + f.path(f.plan.supportDir) + "\n" +
                             "  \u2022 Caches: " + f.path(f.plan.cachesDir);
    EXPECT_EQ(itemsList(f.plan), expected);
    EXPECT_EQ(
        alertInformativeText(f.plan),
        "This will move the KelvoStudio app and its user data to the Trash. You can drag them back out if "
        "you change your mind.\n\nThe following will be moved:\n" +
            expected);
    EXPECT_EQ(itemsList(Plan{}), "");
}

TEST(UninstallService, removalOrderAndKeptData) {
    {
        Fixture f;
        performAndQuit(f.plan, false, f.seams());
        EXPECT_EQ(f.events, (QStringList{"trash KelvoEdit", "trash KelvoEdit", "trash KelvoEdit.conf",
                                         "trash kelvoedit.desktop", "trash KelvoEdit", "quit"}));
    }
    {
        Fixture f;
        performAndQuit(f.plan, true, f.seams());
        EXPECT_EQ(f.events, (QStringList{"trash kelvoedit.desktop", "trash KelvoEdit", "quit"}))
            << "user data stays even though it exists";
    }
    {
        Fixture f;
        QDir(f.path(f.plan.cachesDir)).removeRecursively();
        QFile::remove(f.path(f.plan.preferences));
        const QList<Item> items = itemsToMove(f.plan, false);
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0].label, "Application Support");
        EXPECT_EQ(items[1].label, "Desktop entry");
        EXPECT_EQ(items[2].label, "App bundle");
    }
}

TEST(UninstallService, failedMovesAreReportedBeforeQuitting) {
    Fixture f;
    f.failing << f.path(f.plan.appBundle) << f.path(f.plan.cachesDir);
    performAndQuit(f.plan, false, f.seams());
    ASSERT_EQ(f.events.size(), 7);
    EXPECT_EQ(f.events[5], "report Some items could not be moved to the Trash.\n  \u2022 Caches: " +
                               f.path(f.plan.cachesDir) + " (Permission denied)\n  \u2022 App bundle: " +
                               f.path(f.plan.appBundle) + " (Permission denied)");
    EXPECT_EQ(f.events[6], "quit");
}

TEST(UninstallService, confirmAndRunFollowsTheAnswer) {
    Fixture cancel;
    cancel.answer = Choice::cancel;
    confirmAndRun(cancel.seams());
    EXPECT_EQ(cancel.events, QStringList{"ask Move KelvoStudio to the Trash?"});
    EXPECT_TRUE(cancel.askedText.contains("App bundle: " + AppPaths::applicationExecutable()));

    // The real plan, fake Trash: keeping user data moves only the (test) executable.
    Fixture keep;
    keep.answer = Choice::keepUserData;
    QDir().mkpath(AppPaths::applicationSupportDirectory());
    confirmAndRun(keep.seams());
    EXPECT_EQ(keep.events,
              (QStringList{"ask Move KelvoStudio to the Trash?",
                           "trash " + QFileInfo(AppPaths::applicationExecutable()).fileName(), "quit"}));
}

TEST(UninstallService, alertCancelsOnReturnAndShowsPathsAsPlainText) {
    auto answerWith = [](std::function<void(QMessageBox*)> act) {
        linkstest::whenModalShows<QMessageBox>(std::move(act));
        return standardSeams().ask(alertMessage, "  \u2022 App bundle: /opt/<b>odd</b>");
    };
    EXPECT_EQ(answerWith([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }), Choice::cancel);
    EXPECT_EQ(answerWith([](QMessageBox* box) {
                  QStringList texts;
                  for (QAbstractButton* button : box->buttons())
                      texts << button->text();
                  EXPECT_EQ(texts.size(), 3);
                  EXPECT_TRUE(texts.contains("Keep User Data, Remove App"));
                  for (QLabel* label : box->findChildren<QLabel*>())
                      if (label->text().contains("odd"))
                          EXPECT_EQ(label->textFormat(), Qt::PlainText);
                  for (QAbstractButton* button : box->buttons())
                      if (button->text() == "Remove Everything")
                          button->click();
              }),
              Choice::removeEverything);
    EXPECT_EQ(answerWith([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }), Choice::cancel);
}

TEST(UninstallService, standardTrashMovesIntoTheTestHomesTrash) {
    // The test process has its own home and data folder, so this is a throw-away Trash. The data
    // folder does not exist yet: moving must not fall back to the working directory.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ASSERT_TRUE(data.startsWith(kelvotest::testHome()));
    QDir(data).removeRecursively();
    QTemporaryDir dir(kelvotest::testHome() + "/trash-XXXXXX");
    const QString file = dir.path() + "/doomed.txt";
    ASSERT_TRUE(kelvotest::writeFile(file, "bye"));
    const Seams seams = standardSeams();
    QString error;
    EXPECT_TRUE(seams.moveToTrash(file, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(data + "/Trash/files/doomed.txt"));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/files/doomed.txt"));
    EXPECT_FALSE(seams.moveToTrash(dir.path() + "/missing.txt", &error));
    EXPECT_FALSE(error.isEmpty());
}

// Only folders of the editor's own are listed and moved: a cache or data location that resolves
// to a shared folder (~/.cache, the whole data folder) is refused, whatever it holds.
TEST(UninstallService, refusesFoldersThatAreNotTheEditorsOwn) {
    const struct {
        const char* path;
        bool own;
    } cases[] = {
        {"/home/u/.local/share/KelvoEdit", true},
        {"/home/u/.cache/KelvoEdit/KelvoEdit", true},
        {"/home/u/.cache/KelvoEdit/", true},
        {"/home/u/.cache", false},
        {"/home/u", false},
        {"/", false},
        {"/home/u/.local/share/kelvoedit", false},
        {"/home/u/KelvoEditBackup", false},
        {"/home/u/KelvoEdit/..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOwnFolder(c.path), c.own) << c.path;

    Fixture f;
    f.plan.supportDir = f.make("data", true);
    f.plan.cachesDir = f.make("cache/shared", true);
    EXPECT_FALSE(itemsList(f.plan).contains("Application Support"));
    EXPECT_FALSE(itemsList(f.plan).contains("Caches"));
    performAndQuit(f.plan, false, f.seams());
    EXPECT_EQ(f.events,
              (QStringList{"trash KelvoEdit.conf", "trash kelvoedit.desktop", "trash KelvoEdit", "quit"}));
}

// Unsaved documents are asked about once a removal is chosen and before anything moves; a
// "Cancel" there keeps everything. The preferences stop taking writes before they are moved,
// so nothing written later (a recent file, a setting) brings the file back.
TEST(UninstallService, asksAboutUnsavedWorkFirstAndWritesNoSettingsAfterwards) {
    for (const bool keepWorking : {false, true}) {
        Fixture f;
        f.answer = Choice::removeEverything;
        Seams seams = f.seams();
        seams.confirmUnsavedWork = [&] {
            f.events << "unsaved?";
            return keepWorking;
        };
        seams.stopWritingSettings = [&] { f.events << "freeze"; };
        // The real plan, fake Trash.
        confirmAndRun(seams);
        ASSERT_GE(f.events.size(), 2);
        EXPECT_EQ(f.events[1], "unsaved?");
        if (!keepWorking) {
            EXPECT_EQ(f.events.size(), 2) << f.events.join(", ").toStdString();
            continue;
        }
        ASSERT_GE(f.events.size(), 3);
        EXPECT_EQ(f.events[2], "freeze");
        EXPECT_EQ(f.events.last(), "quit");
    }

    Fixture f;
    UserDefaults defaults(f.path(f.plan.preferences));
    defaults.setString("theme", "dark");
    Seams seams = f.seams();
    seams.stopWritingSettings = [&] { defaults.freeze(); };
    seams.moveToTrash = [](const QString& path, QString*) {
        return QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
    };
    performAndQuit(f.plan, false, seams);
    EXPECT_FALSE(QFile::exists(f.path(f.plan.preferences)));
    defaults.setData("recentFiles", "[]");
    defaults.setString("theme", "light");
    defaults.remove("theme");
    defaults.sync();
    EXPECT_FALSE(QFile::exists(f.path(f.plan.preferences)));
}
