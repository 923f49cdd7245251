// A document that becomes current takes the keyboard: what is typed next lands in it,
// whichever way it was made (File > New File, the welcome page, an open).
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Eventually.h"
#include "GitWaiting.h"
#include "TestRepo.h"
#include "TestState.h"
#include "Views/EditorArea/WelcomeView.h"
#include "Views/MainMenu.h"
#include "Views/MainWindow.h"
#include "Views/Sidebar/FileTreeModel.h"
#include "Views/Sidebar/FileTreeView.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/SourceControl/DiffSheetView.h"
#include "Views/SourceControl/DiffViewer.h"
#include "Views/SourceControl/HoverRowList.h"
#include "Views/SourceControl/SourceControlView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct FocusCase {
    const char* name;
    std::function<void(kelvotest::TestState&, MainWindow&)> bringUp;
};

class NewDocumentFocus : public testing::TestWithParam<FocusCase> {};

TEST_P(NewDocumentFocus, typedKeysLandInTheNewDocument) {
    kelvotest::TestState t;
    MainWindow window(t.state, {});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    GetParam().bringUp(t, window);
    ASSERT_NE(t.state.currentDocument(), nullptr);
    ASSERT_EVENTUALLY(qobject_cast<EditorTextView*>(QApplication::focusWidget()) != nullptr);
    QTest::keyClicks(QApplication::focusWidget(), "hi");
    EXPECT_TRUE(t.state.currentDocument()->content().startsWith("hi"));
}

const FocusCase focusCases[] = {
    {"ctrlN",
     [](kelvotest::TestState&, MainWindow& w) { QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier); }},
    {"newFileMenuRow",
     [](kelvotest::TestState&, MainWindow& w) { w.mainMenu()->action("New File")->trigger(); }},
    {"welcomeNewFile",
     [](kelvotest::TestState&, MainWindow& w) {
         auto* welcome = w.findChild<WelcomeView*>();
         ASSERT_NE(welcome, nullptr);
         QTest::mouseClick(welcome->newFileButton(), Qt::LeftButton);
     }},
    {"openedFile", [](kelvotest::TestState& t, MainWindow&) { t.state.openFile(t.file("a.txt", "")); }},
    {"secondNewFileAfterTypingInTheFirst",
     [](kelvotest::TestState& t, MainWindow& w) {
         t.state.createNewTab();
         QTest::keyClicks(QApplication::focusWidget(), "first");
         w.mainMenu()->action("New File")->trigger();
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, NewDocumentFocus, testing::ValuesIn(focusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A click on a file in the Explorer opens it and leaves the keyboard where it was, as a click
// on a list row does: it does not move into the editor, so the next keys edit nothing.
TEST(ExplorerFocus, aClickOnAFileLeavesTheKeyboardWhereItWas) {
    kelvotest::TestState t;
    t.file("proj/a.txt", "alpha\n");
    MainWindow window(t.state, {});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    t.state.setCurrentProject(QUrl::fromLocalFile(t.dir.path() + "/proj"));
    auto* tree = window.findChild<FileTreeView*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_EVENTUALLY_EQ(tree->model()->rowCount(), 1);
    // The keyboard is on a button beside the list (the welcome page's buttons go away as the
    // document opens).
    auto* sideButton = tree->findChild<QToolButton*>();
    ASSERT_NE(sideButton, nullptr);
    sideButton->setFocusPolicy(Qt::StrongFocus);
    sideButton->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QWidget* before = QApplication::focusWidget();
    QTreeView* list = tree->list();
    const QModelIndex row = tree->model()->index(0, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    ASSERT_NE(t.state.currentDocument(), nullptr);
    EXPECT_EQ(t.state.currentDocument()->fileURL(), QUrl::fromLocalFile(t.dir.path() + "/proj/a.txt"));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_EQ(qobject_cast<EditorTextView*>(QApplication::focusWidget()), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), "zz");
    EXPECT_EQ(t.state.currentDocument()->content(), "alpha\n");
}

} // namespace

namespace {

// Keyboard focus never moves where it does not show: from the editor, Tab and Shift+Tab (real
// key events to whatever has the focus) stop only at widgets that are on screen and look
// different with the focus than without it, with each sidebar panel shown.
struct ChainCase {
    const char* name;
    const char* sidebarTab; // the sidebar tab button's tooltip, or none for Explorer
    // The project folder is a repository with a commit, a changed file and a stash.
    bool repository = false;
};

// Walks the chain from `start` both ways; every stop must be on screen in `window` and paint
// its focus.
void walkFocusChain(QWidget& window, QWidget* start) {
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        start->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QSet<QWidget*> seen;
        for (int step = 0; step < 80; ++step) {
            QWidget* from = QApplication::focusWidget();
            ASSERT_NE(from, nullptr) << "the focus went nowhere";
            QTest::keyClick(from, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr) << "the focus went nowhere";
            if (now == from || seen.contains(now))
                break; // kept by the editor (Tab types a tab) or round the chain
            seen.insert(now);
            const std::string name =
                now->metaObject()->className() + std::string(" ") + now->objectName().toStdString();
            const QRect onWindow(now->mapTo(&window, QPoint(0, 0)), now->size());
            EXPECT_TRUE(now->isVisible() && window.rect().intersects(onWindow) && !onWindow.isEmpty())
                << name;
            const QImage focused = now->grab().toImage();
            window.setFocus();
            QApplication::processEvents();
            const QImage unfocused = now->grab().toImage();
            now->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_NE(focused, unfocused) << name << " shows no focus";
        }
    }
}

class FocusChain : public testing::TestWithParam<ChainCase> {};

TEST_P(FocusChain, stopsOnlyWhereTheFocusShows) {
    kelvotest::TestState t;
    MainWindow window(t.state, {});
    window.resize(1200, 800);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QUrl file = t.file("a.txt", "hello\n");
    const QString folder = QFileInfo(file.toLocalFile()).absolutePath();
    if (GetParam().repository) {
        const kelvotest::Repo repo = kelvotest::Repo::at(folder);
        repo.git({"init", "-q", "-b", "main"});
        repo.commitAll("first");
        repo.write("b.txt", "stashed\n");
        repo.git({"add", "b.txt"});
        repo.git({"stash", "push", "-q"});
        repo.write("a.txt", "changed\n");
    }
    t.state.setCurrentProject(QUrl::fromLocalFile(folder + "/"));
    t.state.openFile(file);
    if (GetParam().sidebarTab) {
        QAbstractButton* tab = nullptr;
        auto* sidebar = window.findChild<SidebarView*>();
        ASSERT_NE(sidebar, nullptr);
        for (QAbstractButton* button : sidebar->findChildren<QAbstractButton*>()) {
            if (button->toolTip() == GetParam().sidebarTab)
                tab = button;
        }
        ASSERT_NE(tab, nullptr);
        QTest::mouseClick(tab, Qt::LeftButton);
    }
    QTest::qWait(200); // the Explorer lists its folder
    if (GetParam().repository) {
        auto* panel = window.findChild<SourceControlView*>();
        ASSERT_NE(panel, nullptr);
        ASSERT_EVENTUALLY(t.state.git().repoURL().has_value() && !t.state.git().status().isEmpty() &&
                          t.state.git().isIdle());
        ASSERT_TRUE(panel->isVisible());
    }
    t.state.openFile(file);
    ASSERT_EVENTUALLY(qobject_cast<EditorTextView*>(QApplication::focusWidget()) != nullptr);
    QWidget* editor = QApplication::focusWidget();
    if (!GetParam().repository) {
        walkFocusChain(window, editor);
        return;
    }
    // Every tab of the panel, each with what it shows.
    auto* panel = window.findChild<SourceControlView*>();
    for (SourceControlTab tab : SourceControlTabs::all()) {
        SCOPED_TRACE(SourceControlTabs::rawValue(tab).toStdString());
        panel->selectTab(tab);
        ASSERT_EVENTUALLY(t.state.git().isIdle());
        QApplication::processEvents();
        walkFocusChain(window, editor);
    }
}

const ChainCase chainCases[] = {
    {"explorer", nullptr}, {"search", "Search"}, {"sourceControl", "Source Control", true}};

INSTANTIATE_TEST_SUITE_P(Panels, FocusChain, testing::ValuesIn(chainCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A click on a row of the Branches, Tags, Stashes or Remotes list (HoverRowList) gives the
// list the keys: Ctrl+A and typing no longer reach the editor that had them.
TEST(FocusChain, aClickOnARowListTakesTheKeysFromTheEditor) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* editor = new QPlainTextEdit("some text");
    auto* list = new HoverRowList;
    layout->addWidget(editor);
    layout->addWidget(list);
    list->setRows({[](int) { return 24; },
                   [](QPainter&, const QRect&, int, bool) {},
                   [](int) { return QList<RowButton>(); },
                   {}});
    list->showRows(3);
    window.resize(600, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_TRUE(list->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "x");
    EXPECT_FALSE(editor->textCursor().hasSelection());
    EXPECT_EQ(editor->toPlainText(), "some text");
}

} // namespace

namespace {

// The diff sheet's stops show their focus too.
TEST(FocusChain, theDiffSheetStopsOnlyWhereTheFocusShows) {
    kelvotest::TestState t;
    const kelvotest::Repo repo("sheet");
    repo.write("a.txt", "one\ntwo\n");
    repo.commitAll("first");
    repo.write("a.txt", "one\n2\n");
    GitService& git = t.state.git();
    ASSERT_TRUE(gitwait::open(git, repo.path()));
    DiffSheetView sheet("a.txt", false, git, {});
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ASSERT_EVENTUALLY(sheet.viewer()->isComplete() && !sheet.viewer()->diffText().isEmpty());
    auto* close = sheet.findChild<QPushButton*>("diffSheetClose");
    ASSERT_NE(close, nullptr);
    walkFocusChain(sheet, close);
}

} // namespace
