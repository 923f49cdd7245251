// The menu bar as one table: every command's place, title, shortcut text and effect on
// a test application state, through the actions of the real menu bar.
#include "App/MenuCommands.h"
#include "Features/Formatter/JSONFormatter.h"
#include "Features/Formatter/XMLFormatter.h"
#include "Features/Runner/CodeRunner.h"
#include "Services/NotificationHub.h"
#include "Views/MainMenu.h"
#include "Views/MainWindow.h"
#include "views/TestState.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::TestState;

namespace {

// Records each menu service the window calls, in call order, as one word per call; canCheck is
// what canCheckForUpdates answers, so a test can flip it and then watch the Help entry's enabled
// state follow.
struct Calls {
    QStringList log;
    bool canCheck = true;
};

// Each lambda captures calls by reference, so the Calls object must outlive the window holding
// these services. edit logs "edit" plus the EditAction's integer value, which is how the table
// expects Undo as "edit0" and Select All as "edit5".
MenuServices recordingServices(Calls& calls) {
    MenuServices s;
    s.checkForUpdates = [&calls] { calls.log << "checkForUpdates"; };
    s.canCheckForUpdates = [&calls] { return calls.canCheck; };
    s.uninstall = [&calls] { calls.log << "uninstall"; };
    s.openSettings = [&calls] { calls.log << "openSettings"; };
    s.showAbout = [&calls] { calls.log << "about"; };
    s.quit = [&calls] { calls.log << "quit"; };
    s.edit = [&calls](EditAction a) { calls.log << QStringLiteral("edit%1").arg(int(a)); };
    return s;
}

// Member order matters: t and calls are constructed before window, which takes t.state and
// services bound to calls, and they are destroyed after it.
struct Fixture {
    TestState t;
    Calls calls;
    MainWindow window{t.state, recordingServices(calls)};
    // A reference into t, not a second state, so arrange and verify read the same state the window
    // acts on.
    AppState& state = t.state;
};

// The visible rows of a menu: titles, with "-" for a divider and "Name>" for a submenu.
QStringList rowsOf(QMenu* menu) {
    QStringList rows;
    // A separator is tested first; an action carrying a submenu gets ">" appended, so the Edit
    // menu's Format entry reads "Format>".
    for (QAction* a : menu->actions())
        rows << (a->isSeparator() ? QStringLiteral("-")
                 : a->menu()      ? a->text() + QLatin1Char('>')
                                  : a->text());
    return rows;
}

// One command of the table: arrange runs on a fresh Fixture before the action fires, verify after
// it, and title is also the key used to find the action.
struct Row {
    QString title;
    QString keys; // native shortcut text, empty for none
    std::function<void(Fixture&)> arrange;
    std::function<void(Fixture&)> verify;
};

// The arrange for commands that need no setup.
void none(Fixture&) {}

} // namespace

TEST(MenuCommands, menusAndTheirRowsInOrder) {
    Fixture f;
    QStringList titles;
    for (QAction* a : f.window.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Run", "F&ind", "&Help"}));

    MainMenu& m = *f.window.mainMenu();
    EXPECT_EQ(rowsOf(m.menu(MenuId::file)),
              QStringList({"New File", "New Window", "-", "Open...", "Open Recent>", "-", "Clone Repository…",
                           "Save", "Save As...", "Save All", "-", "Quit"}));
    EXPECT_EQ(rowsOf(m.menu(MenuId::edit)),
              QStringList({"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All", "-", "Format>",
                           "Transform>", "-", "Preferences…"}));
    // Submenus are looked up by their bare title, without the ">" that rowsOf adds.
    EXPECT_EQ(rowsOf(m.submenu("Format")), QStringList({"Format JSON", "Format XML", "-",
                                                        "Sort Lines Ascending", "Sort Lines Descending"}));
    EXPECT_EQ(rowsOf(m.submenu("Transform")),
              QStringList({"UPPERCASE", "lowercase", "Title Case", "camelCase", "snake_case"}));
    EXPECT_EQ(rowsOf(m.menu(MenuId::view)),
              QStringList({"Toggle Sidebar", "Toggle Bottom Panel", "Toggle Minimap"}));
    EXPECT_EQ(rowsOf(m.menu(MenuId::run)), QStringList({"Run", "Run in Terminal", "Stop"}));
    EXPECT_EQ(rowsOf(m.menu(MenuId::find)),
              QStringList({"Find...", "Find and Replace...", "Find in Project...", "-", "Go to File...",
                           "Go to Line..."}));
    EXPECT_EQ(rowsOf(m.menu(MenuId::help)),
              QStringList({"Check for Updates…", "-", "Uninstall KelvoStudio…", "-", "About KelvoStudio"}));
}

// Each row gets its own Fixture, so one command's documents, panels or log entries cannot leak
// into another row's check.
TEST(MenuCommands, everyCommandsShortcutAndEffect) {
    // The log must hold exactly that one word, so a command that also called some other service
    // fails its row.
    auto calledOnly = [](const char* what) {
        return [what](Fixture& f) { EXPECT_EQ(f.calls.log, QStringList({what})); };
    };
    // Builds a Row with no title or keys: arrange opens an untitled document holding before and
    // clears its modified flag, verify checks the text and the flag; titled then supplies the
    // title and shortcut.
    auto content = [](const QString& before, const QString& after, bool modified) {
        return Row{{},
                   {},
                   [before](Fixture& f) { f.t.untitled(before)->setIsModified(false); },
                   [after, modified](Fixture& f) {
                       EXPECT_EQ(f.state.currentDocument()->content(), after);
                       EXPECT_EQ(f.state.currentDocument()->isModified(), modified);
                   }};
    };
    // keys defaults to empty, which the table uses for a command without a shortcut.
    auto titled = [](Row row, const QString& title, const QString& keys = {}) {
        row.title = title;
        row.keys = keys;
        return row;
    };

    const QString json = "{\"b\":1,\"a\":[true]}";
    // The expected layout comes from the formatters themselves with an indent of 2, so the rows
    // check that the menu runs the same formatter; modified is expected only when that output
    // differs from the input.
    const QString jsonFormatted = JSONFormatter::format(json, 2);
    const QString xml = "<a><b>x</b></a>";
    const QString xmlFormatted = XMLFormatter::format(xml, 2);
    const QList<Row> rows{
        {"New File", "Ctrl+N", none,
         [](Fixture& f) {
             // On a state with no documents, New File gives exactly one empty document at index 0.
             ASSERT_EQ(f.state.documents().size(), 1);
             EXPECT_EQ(f.state.currentDocumentIndex(), 0);
             EXPECT_TRUE(f.state.currentDocument()->content().isEmpty());
         }},
        {"New Window", "Ctrl+Shift+N", none,
         [](Fixture& f) {
             // New Window leaves this state with no documents and adds no QMainWindow as a child
             // of this window.
             EXPECT_TRUE(f.state.documents().isEmpty());
             EXPECT_EQ(f.window.findChildren<QMainWindow*>().size(), 0);
         }},
        {"Open...", "Ctrl+O", [](Fixture& f) { f.t.panels.toOpen = {f.t.file("a.py")}; },
         [](Fixture& f) {
             // The file comes from the scripted open-panel answer set in arrange.
             ASSERT_EQ(f.state.documents().size(), 1);
             EXPECT_EQ(f.state.currentDocument()->fileURL(), f.t.file("a.py"));
         }},
        {"Clone Repository…", "Ctrl+Shift+K", none,
         [](Fixture& f) { EXPECT_TRUE(f.state.showCloneDialog()); }},
        {"Save", "Ctrl+S",
         [](Fixture& f) {
             // The file holds "old" on disk while the document holds "new"; after Save the disk
             // has "new" and the document is no longer modified.
             f.state.openFile(f.t.file("s.txt", "old"));
             f.state.currentDocument()->setContent("new");
         },
         [](Fixture& f) {
             EXPECT_FALSE(f.state.currentDocument()->isModified());
             EXPECT_EQ(kelvotest::readFile(f.t.dir.path() + "/s.txt"), QByteArray("new"));
         }},
        {"Save As...", "Ctrl+Shift+S",
         [](Fixture& f) {
             // An untitled document with text "body", and a scripted save location of as.txt in
             // the test folder.
             f.t.untitled("body");
             f.t.panels.saveLocation = QUrl::fromLocalFile(f.t.dir.path() + "/as.txt");
         },
         [](Fixture& f) {
             // The document takes on the chosen URL, and its text is written there.
             EXPECT_EQ(f.state.currentDocument()->fileURL(), *f.t.panels.saveLocation);
             EXPECT_EQ(kelvotest::readFile(f.t.dir.path() + "/as.txt"), QByteArray("body"));
         }},
        {"Save All", "Ctrl+Alt+S",
         [](Fixture& f) {
             // Both files are edited and the second is current; verify checks both on disk, so a
             // Save that wrote only the current one would fail.
             f.state.openFile(f.t.file("1.txt", "1"));
             f.state.currentDocument()->setContent("one");
             f.state.openFile(f.t.file("2.txt", "2"));
             f.state.currentDocument()->setContent("two");
         },
         [](Fixture& f) {
             EXPECT_EQ(kelvotest::readFile(f.t.dir.path() + "/1.txt"), QByteArray("one"));
             EXPECT_EQ(kelvotest::readFile(f.t.dir.path() + "/2.txt"), QByteArray("two"));
         }},
        {"Quit", "Ctrl+Q", none, calledOnly("quit")},
        {"Undo", "Ctrl+Z", none, calledOnly("edit0")},
        {"Redo", "Ctrl+Shift+Z", none, calledOnly("edit1")},
        {"Cut", "Ctrl+X", none, calledOnly("edit2")},
        {"Copy", "Ctrl+C", none, calledOnly("edit3")},
        {"Paste", "Ctrl+V", none, calledOnly("edit4")},
        {"Select All", "Ctrl+A", none, calledOnly("edit5")},
        titled(content(json, jsonFormatted, jsonFormatted != json), "Format JSON", "Ctrl+Shift+J"),
        titled(content(xml, xmlFormatted, xmlFormatted != xml), "Format XML", "Ctrl+Shift+X"),
        titled(content("b\nA\na", "A\na\nb", true), "Sort Lines Ascending"),
        titled(content("b\nA\na", "b\nA\na", false), "Sort Lines Descending"),
        titled(content(QString::fromUtf8("straße"), "STRASSE", true), "UPPERCASE"),
        titled(content("Hello WORLD", "hello world", true), "lowercase"),
        titled(content("hello WORLD", "Hello World", true), "Title Case"),
        titled(content("hello world", "helloWorld", true), "camelCase"),
        titled(content("helloWorld", "hello_world", true), "snake_case"),
        {"Preferences…", "Ctrl+,", none, calledOnly("openSettings")},
        {"Toggle Sidebar", "Ctrl+B", none, [](Fixture& f) { EXPECT_FALSE(f.state.showSidebar()); }},
        {"Toggle Bottom Panel", "Ctrl+`", none, [](Fixture& f) { EXPECT_TRUE(f.state.showBottomPanel()); }},
        {"Toggle Minimap", "Ctrl+Shift+M", none, [](Fixture& f) { EXPECT_FALSE(f.state.showMinimap()); }},
        {"Run", "Ctrl+R", [](Fixture& f) { f.t.untitled("select 1;")->setExplicitLanguage(Language::sql); },
         [](Fixture& f) {
             // Running an SQL snippet shows the bottom panel and switches it to the output tab.
             EXPECT_TRUE(f.state.showBottomPanel());
             EXPECT_EQ(f.state.bottomPanelTab(), BottomPanelTab::output);
         }},
        {"Run in Terminal", "Ctrl+Shift+R",
         [](Fixture& f) { f.state.setBottomPanelTab(BottomPanelTab::output); },
         [](Fixture& f) {
             // Here no document is open: the command still shows the bottom panel, and the tab
             // stays the output tab chosen in arrange.
             EXPECT_TRUE(f.state.showBottomPanel());
             EXPECT_EQ(f.state.bottomPanelTab(), BottomPanelTab::output);
         }},
        {"Stop", "Ctrl+.",
         [](Fixture& f) {
             // A shell run that would sleep for 600 seconds is started first, so Stop is enabled
             // when the loop checks it.
             f.t.untitled("exec sleep 600\n")->setExplicitLanguage(Language::shell);
             f.state.runCurrentFile();
         },
         [](Fixture& f) {
             // Waits up to 20000 ms for the runner to end; the script alone would take 600 s, so
             // passing means Stop ended it, and after that Stop is disabled.
             EXPECT_TRUE(QTest::qWaitFor([&] { return !f.state.codeRunner().isRunning(); }, 20000));
             EXPECT_FALSE(f.window.mainMenu()->action("Stop")->isEnabled());
         }},
        {"Find...", "Ctrl+F", none,
         [](Fixture& f) {
             EXPECT_TRUE(f.state.showSearch());
             EXPECT_EQ(f.state.searchMode(), SearchMode::find);
         }},
        {"Find and Replace...", "Ctrl+H", [](Fixture& f) { f.state.setShowSearch(true); },
         [](Fixture& f) {
             EXPECT_TRUE(f.state.showSearch());
             EXPECT_EQ(f.state.searchMode(), SearchMode::replace);
         }},
        {"Find in Project...", "Ctrl+Shift+F", none,
         [](Fixture& f) {
             EXPECT_TRUE(f.state.showSearch());
             EXPECT_EQ(f.state.searchMode(), SearchMode::project);
         }},
        {"Go to File...", "Ctrl+P", none, [](Fixture& f) { EXPECT_TRUE(f.state.showQuickOpen()); }},
        {"Go to Line...", "Ctrl+G", none, [](Fixture& f) { EXPECT_TRUE(f.state.showGoToLine()); }},
        {"Check for Updates…", "", none, calledOnly("checkForUpdates")},
        {"Uninstall KelvoStudio…", "", none, calledOnly("uninstall")},
        {"About KelvoStudio", "", none, calledOnly("about")},
    };

    QStringList covered;
    for (const Row& row : rows) {
        // Names the row in every failure inside this iteration.
        SCOPED_TRACE(row.title.toStdString());
        Fixture f;
        row.arrange(f);
        QAction* action = f.window.mainMenu()->action(row.title);
        ASSERT_NE(action, nullptr);
        // Compared in native text, the form the menu displays; an empty row.keys means the action
        // has no shortcut.
        EXPECT_EQ(action->shortcut().toString(QKeySequence::NativeText), row.keys);
        // Every command is expected enabled after its arrange, which is why Stop's arrange starts
        // a run.
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        row.verify(f);
        covered << row.title;
    }
    // Every command of the table is in the list above.
    Fixture f;
    // Each command action of the menu must have a row, so a command added without one fails here;
    // a row without an action already fails at its ASSERT_NE.
    for (QAction* a : f.window.mainMenu()->commandActions())
        EXPECT_TRUE(covered.contains(a->text())) << a->text().toStdString();
}

// Each command is triggered with no document open; none may create one, and Run must not open the
// bottom panel.
TEST(MenuCommands, commandsThatNeedADocumentDoNothingWithoutOne) {
    Fixture f;
    for (const char* title : {"Save", "Save As...", "Format JSON", "Format XML", "Sort Lines Ascending",
                              "UPPERCASE", "snake_case", "Run"}) {
        f.window.mainMenu()->action(title)->trigger();
        EXPECT_TRUE(f.state.documents().isEmpty()) << title;
    }
    EXPECT_FALSE(f.state.showBottomPanel());
}

// Text that does not parse as JSON keeps both its content and its unmodified flag.
TEST(MenuCommands, formatJsonLeavesTextThatIsNotJsonAlone) {
    Fixture f;
    f.t.untitled("not json {")->setIsModified(false);
    f.window.mainMenu()->action("Format JSON")->trigger();
    EXPECT_EQ(f.state.currentDocument()->content(), "not json {");
    EXPECT_FALSE(f.state.currentDocument()->isModified());
}

// The enabled state follows canCheckForUpdates both on an explicit refreshEnabled and when the
// Help menu is about to show.
TEST(MenuCommands, checkForUpdatesFollowsWhetherACheckCanStart) {
    Fixture f;
    QAction* check = f.window.mainMenu()->action("Check for Updates…");
    f.calls.canCheck = false;
    f.window.mainMenu()->refreshEnabled();
    EXPECT_FALSE(check->isEnabled());
    f.calls.canCheck = true;
    // Emits the signal Qt sends before a menu opens, without opening the menu.
    emit f.window.mainMenu()->menu(MenuId::help)->aboutToShow();
    EXPECT_TRUE(check->isEnabled());
}

TEST(MenuCommands, openRecentListsFileNamesThenClearMenu) {
    Fixture f;
    QMenu* recent = f.window.mainMenu()->submenu("Open Recent");
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->actions().isEmpty());

    QDir(f.t.dir.path()).mkpath("one");
    QDir(f.t.dir.path()).mkpath("two");
    f.state.openFile(f.t.file("one/same.txt"));
    f.state.openFile(f.t.file("two/same.txt"));
    f.state.openFile(f.t.file("R&D.txt"));
    // Most recent first; an '&' in a file name is doubled so the menu shows it literally instead
    // of taking it as a mnemonic, and the two files named same.txt are listed separately.
    EXPECT_EQ(rowsOf(recent), QStringList({"R&&D.txt", "same.txt", "same.txt", "-", "Clear Menu"}));

    // Choosing an entry opens that URL (the already-open document becomes current).
    f.state.setCurrentDocumentIndex(2);
    recent->actions().at(2)->trigger();
    EXPECT_EQ(f.state.currentDocumentIndex(), 0);

    recent->actions().last()->trigger(); // Clear Menu, which rebuilds the menu it sits in
    kelvotest::flushDeletes();
    EXPECT_TRUE(recent->actions().isEmpty());
    EXPECT_TRUE(f.state.recentFiles().isEmpty());
    // Clearing also writes the list to the preferences under "recentFiles", so the key exists even
    // though the list is now empty.
    EXPECT_TRUE(f.t.defaults.contains("recentFiles"));
}

// An editor, a lesson and every panel are shown, then each key sequence of every QAction and
// QShortcut in the window is collected in portable text; a sequence seen twice fails with both
// owners named.
TEST(MenuCommands, noTwoActionsInTheWindowShareAKey) {
    Fixture f;
    // Everything that may bring actions of its own is on screen: an editor, a lesson, panels.
    LessonInfo lesson;
    lesson.slug = "intro";
    f.state.openSnippet("print(1)", Language::python, lesson);
    f.state.setShowBottomPanel(true);
    f.state.setShowQuickOpen(true);
    f.state.setShowSearch(true);
    f.state.setShowGoToLine(true);
    QMap<QString, QString> owner;
    for (QAction* a : f.window.findChildren<QAction*>()) {
        for (const QKeySequence& keys : a->shortcuts()) {
            const QString text = keys.toString(QKeySequence::PortableText);
            EXPECT_FALSE(owner.contains(text))
                << text.toStdString() << " bound to " << owner[text].toStdString() << " and "
                << a->text().toStdString();
            owner.insert(text, a->text());
        }
    }
    for (QShortcut* s : f.window.findChildren<QShortcut*>()) {
        const QString text = s->key().toString(QKeySequence::PortableText);
        EXPECT_FALSE(owner.contains(text)) << text.toStdString();
        owner.insert(text, s->objectName());
    }
    // Proves the collection reached the bottom-panel toggle.
    EXPECT_TRUE(owner.contains("Ctrl+`"));
}

// A real key press on the active window, where shortcuts are delivered; Qt::Key_QuoteLeft is the
// backquote key, and two presses show the command toggles.
TEST(MenuCommands, toggleBottomPanelAnswersToCtrlBackquote) {
    Fixture f;
    f.window.show();
    f.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    QTest::keyClick(&f.window, Qt::Key_QuoteLeft, Qt::ControlModifier);
    EXPECT_TRUE(f.state.showBottomPanel());
    QTest::keyClick(&f.window, Qt::Key_QuoteLeft, Qt::ControlModifier);
    EXPECT_FALSE(f.state.showBottomPanel());
}
