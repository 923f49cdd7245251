#include "Core/Editor/ThemeManager.h"
#include "Core/Editor/ThemeAppearance.h"
#include "Core/Editor/ThemeFolder.h"
#include "Eventually.h"
#include "Services/AppPaths.h"
#include "Services/Console.h"
#include "Services/UserDefaults.h"
#include "Services/UserNotices.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList names(const QList<EditorTheme>& themes) {
    QStringList out;
    for (const EditorTheme& t : themes)
        out << t.name;
    return out;
}

EditorTheme customTheme(const QString& name, bool dark = true) {
    EditorTheme t = EditorTheme::oneDark();
    t.name = name;
    t.isDark = dark;
    t.keywordColor = {2.0, -1.0, 0.25, 1};
    return t;
}

// A themes folder, a preferences file and the lines printed, for one test.
struct ThemeSetup {
    QTemporaryDir root{kelvotest::testHome() + "/themes-XXXXXX"};
    QString folder = root.path() + "/KelvoEdit/Themes";
    UserDefaults defaults{root.path() + "/prefs.ini"};
    QStringList printed;

    ThemeSetup() {
        Console::setSink([this](const QString& line) { printed << line; });
    }
    ~ThemeSetup() { Console::setSink({}); }

    void write(const QString& fileName, const QByteArray& bytes) {
        ASSERT_TRUE(kelvotest::writeFile(folder + "/" + fileName, bytes));
    }
    void write(const QString& fileName, const EditorTheme& theme) { write(fileName, theme.toJsonBytes()); }
    std::unique_ptr<ThemeManager> start() { return std::make_unique<ThemeManager>(defaults, folder); }
};

bool applicationLooksDark() {
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

void waitForAppearance(bool dark) {
    ASSERT_EVENTUALLY_EQ(applicationLooksDark(), dark);
    const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->baseStyle()->name().toLower(), "fusion");
}

} // namespace

TEST(ThemeManager, withoutThemesFolderStartsWithMonokaiAndTheBuiltIns) {
    ThemeSetup setup;
    auto manager = setup.start();
    EXPECT_EQ(manager->currentTheme(), EditorTheme::monokai());
    EXPECT_EQ(manager->availableThemes(), EditorTheme::allThemes());
    EXPECT_TRUE(setup.printed.isEmpty());
    EXPECT_FALSE(setup.defaults.contains("selectedTheme"));
}

TEST(ThemeManager, setThemeStoresTheNameAndSwitchesAppearance) {
    ThemeSetup setup;
    auto manager = setup.start();
    waitForAppearance(true); // Monokai
    QSignalSpy changed(manager.get(), &ThemeManager::currentThemeChanged);
    manager->setTheme(EditorTheme::githubLight());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager->currentTheme(), EditorTheme::githubLight());
    EXPECT_EQ(setup.defaults.string("selectedTheme"), "GitHub Light");
    EXPECT_TRUE(applicationLooksDark()); // the new colours at once, the appearance after the call
    waitForAppearance(false);

    manager->setTheme(EditorTheme::githubLight());
    EXPECT_EQ(changed.count(), 1); // no change, no signal

    // Any theme value is accepted, listed or not.
    manager->setTheme(customTheme("Loose"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(setup.defaults.string("selectedTheme"), "Loose");
    waitForAppearance(true);
}

TEST(ThemeManager, storedBuiltInChoiceIsRestoredWithItsAppearance) {
    ThemeSetup setup;
    setup.start()->setTheme(EditorTheme::githubLight());
    waitForAppearance(false);
    setup.defaults.setString("selectedTheme", "Solarized Dark");
    auto manager = setup.start();
    EXPECT_EQ(manager->currentTheme(), EditorTheme::solarizedDark());
    waitForAppearance(true);

    setup.defaults.setString("selectedTheme", "No Such Theme");
    EXPECT_EQ(setup.start()->currentTheme(), EditorTheme::monokai());
    EXPECT_EQ(setup.defaults.string("selectedTheme"), "No Such Theme"); // reading never writes
}

TEST(ThemeManager, fileThemesAreAppendedAfterTheBuiltIns) {
    ThemeSetup setup;
    setup.write("b.json", customTheme("Beta", false));
    setup.write(".hidden.json", customTheme("Hidden"));
    setup.write("a.json", customTheme("Alpha"));
    setup.write("upper.JSON", customTheme("Upper"));
    setup.write("notes.txt", "not a theme");
    setup.write("sub.json/inner.json", customTheme("Inner"));
    auto manager = setup.start();
    EXPECT_EQ(names(manager->availableThemes()).mid(6), (QStringList{"Hidden", "Alpha", "Beta"}));
    EXPECT_EQ(manager->availableThemes().at(7), customTheme("Alpha"));
    EXPECT_TRUE(setup.printed.isEmpty()) << qPrintable(setup.printed.join('\n'));
}

TEST(ThemeManager, unusableThemeFilesAreSkippedAndNamedWithTheirReason) {
    ThemeSetup setup;
    QJsonObject noAlpha = customTheme("NoAlpha").toJson();
    QJsonObject colour = noAlpha.value("textColor").toObject();
    colour.remove("alpha");
    noAlpha.insert("textColor", colour);
    setup.write("1-broken.json", "{\"name\": ");
    setup.write("2-noalpha.json", QJsonDocument(noAlpha).toJson());
    setup.write("3-dracula.json", customTheme("Dracula"));
    setup.write("4-good.json", customTheme("Good"));
    setup.write("5-good-again.json", customTheme("Good", false));
    setup.write("6-empty.json", "");
    auto manager = setup.start();
    EXPECT_EQ(names(manager->availableThemes()).mid(6), QStringList{"Good"});
    EXPECT_TRUE(manager->availableThemes().at(6).isDark); // the first file of a name stays
    EXPECT_EQ(manager->availableThemes().at(1), EditorTheme::dracula());
    const QString prefix = QStringLiteral("Error loading custom themes: ");
    ASSERT_EQ(setup.printed.size(), 5) << qPrintable(setup.printed.join('\n'));
    EXPECT_TRUE(setup.printed[0].startsWith(prefix + "1-broken.json: not valid JSON"));
    EXPECT_TRUE(setup.printed[1].startsWith(prefix + "2-noalpha.json: "));
    EXPECT_TRUE(setup.printed[2].startsWith(prefix + "6-empty.json: not valid JSON"));
    EXPECT_TRUE(setup.printed[3].contains("\"Dracula\" already exists"));
    EXPECT_TRUE(setup.printed[4].contains("\"Good\" already exists"));
}

// The user sees each unusable file once in the window, named with its reason, after the
// window is up (themes are read before it exists).
TEST(ThemeManager, unusableThemeFilesAreSaidInTheWindowOncePerFile) {
    ThemeSetup setup;
    setup.write("broken.json", "{\"name\": ");
    setup.write("dracula.json", customTheme("Dracula"));
    setup.write("good.json", customTheme("Good"));
    // Notices queued by the managers of earlier tests go out before this one listens.
    QCoreApplication::processEvents();
    QList<UserNotice> notices;
    QObject context;
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, &context,
                     [&](const UserNotice& notice) { notices << notice; });
    auto manager = setup.start();
    EXPECT_TRUE(notices.isEmpty()); // not before the event loop runs
    ASSERT_EVENTUALLY_EQ(notices.size(), 2);
    for (const UserNotice& notice : notices)
        EXPECT_EQ(notice.title, "A custom theme couldn’t be loaded.");
    EXPECT_TRUE(notices[0].message.startsWith("broken.json: not valid JSON"))
        << notices[0].message.toStdString();
    EXPECT_TRUE(notices[1].message.contains("\"Dracula\" already exists"))
        << notices[1].message.toStdString();
    QTest::qWait(50);
    EXPECT_EQ(notices.size(), 2);
}

TEST(ThemeManager, fifosAndOversizedThemeFilesAreSkippedUnread_Mend) {
    // A FIFO would hold the start until something writes to it; a huge file is no theme.
    ThemeSetup setup;
    setup.write("a-good.json", customTheme("Good"));
    setup.write("c-huge.json", QByteArray(ThemeFolder::maximumFileSize + 1, ' '));
    ASSERT_EQ(mkfifo(QFile::encodeName(setup.folder + "/b-pipe.json").constData(), 0600), 0);
    ASSERT_EQ(::symlink("b-pipe.json", QFile::encodeName(setup.folder + "/d-link.json").constData()), 0);
    auto manager = setup.start();
    EXPECT_EQ(names(manager->availableThemes()).mid(6), QStringList{"Good"});
    EXPECT_EQ(setup.printed.size(), 3) << qPrintable(setup.printed.join('\n'));
    const ThemeFolder::Result read = ThemeFolder::read(setup.folder);
    ASSERT_EQ(read.problems.size(), 3) << qPrintable(read.problems.join('\n'));
    EXPECT_EQ(read.problems.at(0), "b-pipe.json: not a regular file");
    EXPECT_TRUE(read.problems.at(1).startsWith("c-huge.json: the file is larger than"));
    EXPECT_EQ(read.problems.at(2), "d-link.json: not a regular file");
}

TEST(ThemeManager, storedFileThemeIsRestoredAtTheNextStart_Mend) {
    ThemeSetup setup;
    setup.write("mine.json", customTheme("Mine", false));
    setup.start()->setTheme(customTheme("Mine", false));
    auto manager = setup.start();
    EXPECT_EQ(manager->currentTheme(), customTheme("Mine", false));
    waitForAppearance(false);

    // Gone from the folder: Monokai, and the stored name is kept for later.
    QFile::remove(setup.folder + "/mine.json");
    EXPECT_EQ(setup.start()->currentTheme(), EditorTheme::monokai());
    EXPECT_EQ(setup.defaults.string("selectedTheme"), "Mine");
}

TEST(ThemeManager, unlistableThemesFolderIsReported) {
    ThemeSetup setup;
    ASSERT_TRUE(kelvotest::writeFile(setup.folder, "a file, not a folder"));
    auto manager = setup.start();
    EXPECT_EQ(manager->availableThemes(), EditorTheme::allThemes());
    ASSERT_EQ(setup.printed.size(), 1);
    EXPECT_EQ(setup.printed.first(), "Error loading custom themes: " + setup.folder + ": not a folder");
}

TEST(ThemeManager, unreadableThemesFolderIsReported) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    ThemeSetup setup;
    setup.write("a.json", customTheme("Alpha"));
    QFile::setPermissions(setup.folder, QFileDevice::WriteOwner);
    auto manager = setup.start();
    QFile::setPermissions(setup.folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(manager->availableThemes(), EditorTheme::allThemes());
    ASSERT_EQ(setup.printed.size(), 1);
    EXPECT_TRUE(setup.printed.first().contains("permission denied"));
}

TEST(ThemeManager, sharedManagerReadsTheApplicationThemesFolder) {
    Console::setSink([](const QString&) {});
    kelvotest::writeFile(AppPaths::themesDirectory() + "/shared.json", customTheme("Shared").toJsonBytes());
    ThemeManager& shared = ThemeManager::shared();
    EXPECT_EQ(&shared, &ThemeManager::shared());
    EXPECT_TRUE(names(shared.availableThemes()).contains("Shared"));
    Console::setSink({});
}

TEST(ThemeAppearance, palettesAreDarkAndLight) {
    EXPECT_LT(ThemeAppearance::palette(true).color(QPalette::Window).lightness(), 128);
    EXPECT_GT(ThemeAppearance::palette(false).color(QPalette::Window).lightness(), 128);
    EXPECT_GT(ThemeAppearance::palette(true).color(QPalette::Text).lightness(), 128);
    EXPECT_LT(ThemeAppearance::palette(false).color(QPalette::Text).lightness(), 128);
}
