// A document that becomes current takes the keyboard: what is typed next lands in it,
// whichever way it was made (File > New File, the welcome page, an open).
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Eventually.h"
#include "TestState.h"
#include "Views/EditorArea/WelcomeView.h"
#include "Views/MainMenu.h"
#include "Views/MainWindow.h"
#include "Views/Sidebar/FileTreeModel.h"
#include "Views/Sidebar/FileTreeView.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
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

// A click on a file in the Explorer opens it and leaves the keyboard in the Explorer, as a
// click on any list does: the next keys do not edit the document.
TEST(ExplorerFocus, aClickOnAFileKeepsTheKeyboardInTheExplorer) {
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
    QTreeView* list = tree->list();
    const QModelIndex row = tree->model()->index(0, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    ASSERT_NE(t.state.currentDocument(), nullptr);
    EXPECT_EQ(t.state.currentDocument()->fileURL(), QUrl::fromLocalFile(t.dir.path() + "/proj/a.txt"));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClicks(QApplication::focusWidget(), "zz");
    EXPECT_EQ(t.state.currentDocument()->content(), "alpha\n");
}

} // namespace
