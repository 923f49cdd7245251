// In the real window, what the user types goes where the user typed it: a large file whose
// tab comes in later takes neither the current tab nor the keyboard once the user has
// typed, and a file opened from the Explorer leaves the keyboard where it was.
#include "Eventually.h"
#include "LargeText.h"
#include "Views/BottomPanel/TerminalHolder.h"
#include "Views/MainWindow.h"
#include "Views/Sidebar/FileTreeModel.h"
#include "Views/Sidebar/FileTreeView.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/WorkbenchView.h"
#include "views/TestState.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

struct Window {
    kelvotest::TestState t;
    MainWindow window{t.state, {}};

    Window() {
        window.resize(1200, 800);
        window.show();
        window.activateWindow();
    }
    DocumentPtr document(const QUrl& url) const {
        for (const DocumentPtr& d : t.state.documents()) {
            if (d->fileURL() == url)
                return d;
        }
        return nullptr;
    }
};

TEST(KeysFollowTheUser, aLargeFileThatComesInAfterTheUserTypedTakesNeitherTheTabNorTheKeys) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    const QUrl small = w.t.file("small.txt", "small\n");
    const QUrl big = w.t.file("big.py", kelvotest::largePythonText());
    const QUrl small2 = w.t.file("small2.txt", "two\n");
    // As the command line opens them: the large one is read beside the window, and the one
    // after it waits its turn.
    w.t.state.openFile(small);
    w.t.state.openFile(big);
    w.t.state.openFile(small2);
    ASSERT_EQ(w.t.state.documents().size(), 1);
    ASSERT_EVENTUALLY(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()) != nullptr);
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    ASSERT_EVENTUALLY_EQ(w.t.state.documents().size(), 3);
    EXPECT_EQ(w.t.state.currentDocument(), w.document(small));
    QTest::keyClicks(QApplication::focusWidget(), "defg");
    // Each later key waits its turn, as a typist's would.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.document(small)->content(), "abcdefgsmall\n");
    EXPECT_EQ(w.document(small2)->content(), "two\n");
    EXPECT_FALSE(w.document(small2)->isModified());
    EXPECT_FALSE(w.document(big)->isModified());
}

TEST(KeysFollowTheUser, anExplorerClickLeavesTheKeyboardInTheTerminalWhenTheTabComesLater) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    const QUrl big = w.t.file("project/big.py", kelvotest::largePythonText());
    w.t.state.setCurrentProject(QUrl::fromLocalFile(w.t.dir.path() + "/project"));
    w.t.state.setShowBottomPanel(true);
    TerminalHolder* terminals = w.window.workbench()->terminals();
    ASSERT_EVENTUALLY(terminals->terminal() && QApplication::focusWidget() &&
                      terminals->terminal()->isAncestorOf(QApplication::focusWidget()));
    QWidget* typing = QApplication::focusWidget();

    auto* sidebar = qobject_cast<SidebarView*>(w.window.workbench()->sidebar());
    ASSERT_NE(sidebar, nullptr);
    auto* tree = qobject_cast<FileTreeView*>(sidebar->panel());
    ASSERT_NE(tree, nullptr);
    ASSERT_EVENTUALLY_EQ(tree->model()->rowCount(), 1);
    const QModelIndex row = tree->model()->index(0, 0);
    QTreeView* list = tree->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    ASSERT_EQ(w.t.state.documents().size(), 0); // still being read
    ASSERT_EVENTUALLY_EQ(w.t.state.documents().size(), 1);
    // The tab is current (nothing else was chosen meanwhile), the keys stay in the terminal.
    EXPECT_EQ(w.t.state.currentDocument(), w.document(big));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), typing);
}

} // namespace
