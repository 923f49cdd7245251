// The three bars in the real main window, driven as a user would, and the work a
// keystroke costs them in a large document.
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Core/Editor/LineBreakBridge.h"
#include "Core/Editor/TextMirror.h"
#include "Core/Editor/ThemeManager.h"
#include "Eventually.h"
#include "Features/SourceControl/GitHead.h"
#include "Services/UserDefaults.h"
#include "Views/EditorArea/EditorArea.h"
#include "Views/MainWindow.h"
#include "Views/StatusBar/DocumentLineCount.h"
#include "Views/StatusBar/DocumentStatus.h"
#include "Views/StatusBar/StatusBarItem.h"
#include "Views/StatusBar/StatusBarView.h"
#include "Views/TabBar/TabBarView.h"
#include "Views/TabBar/TabItemView.h"
#include "Views/Toolbar/ToolbarView.h"
#include "Views/WorkbenchView.h"
#include "views/TestState.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::TestState;

namespace {

// Builds the real main window over a TestState, shows it at 1200x800 and waits until it is exposed
// so painting and geometry are real. The three bars are fetched from the workbench with
// qobject_cast, which leaves a pointer null if the type does not match; the first test asserts
// against that.
struct Fixture {
    TestState t;
    AppState& state = t.state;
    MainWindow window{t.state, {}};
    ToolbarView* toolbar = nullptr;
    TabBarView* tabBar = nullptr;
    StatusBarView* statusBar = nullptr;
    Fixture() {
        window.resize(1200, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        toolbar = qobject_cast<ToolbarView*>(window.workbench()->toolbar());
        tabBar = qobject_cast<TabBarView*>(window.workbench()->tabBar());
        statusBar = qobject_cast<StatusBarView*>(window.workbench()->statusBar());
    }
    // Runs pending events before fetching, so the text view returned belongs to the editor as it
    // stands after the last state change.
    EditorTextView* textView() {
        QCoreApplication::processEvents();
        return window.workbench()->editorArea()->editor()->container()->textView();
    }
    // Builds the menu afresh and triggers the entry whose text matches exactly. A missing entry
    // fails the test instead of passing silently.
    void choose(StatusBarMenu* menu, const QString& text) {
        for (QAction* a : menu->buildMenu()->actions()) {
            if (a->text() == text) {
                a->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
};

// Two colors count as near when red, green and blue each differ by at most 6. Alpha is not
// compared.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

} // namespace

TEST(ChromeEndToEnd, languageTypingThemeAndClose) {
    Fixture f;
    ASSERT_TRUE(f.toolbar && f.tabBar && f.statusBar);
    const EditorTheme before = ThemeManager::shared().currentTheme();
    f.state.openFile(f.t.file("a.txt", ""));
    // A plain text file hides the run button; choosing Python below shows it.
    EXPECT_TRUE(f.toolbar->runButton()->isHidden());

    f.choose(f.statusBar->leftStatus()->languageMenu(), "Python");
    EXPECT_FALSE(f.toolbar->runButton()->isHidden());
    TabItemView* tab = f.tabBar->tabs().value(0);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->badgeSymbol(), "chevron.left.forwardslash.chevron.right");

    EditorTextView* text = f.textView();
    text->setFocus();
    QTest::keyClicks(text, "x");
    ASSERT_EVENTUALLY_EQ(tab->title(), QString("a.txt *"));
    EXPECT_TRUE(tab->showsModifiedDot());
    ASSERT_EVENTUALLY_EQ(f.statusBar->rightStatus()->positionItem()->text(), QString("Ln 1, Col 2"));
    // Still the same tab object: typing updates the tab in place.
    EXPECT_EQ(f.tabBar->tabs().value(0), tab);

    f.choose(f.statusBar->themeMenu(), "GitHub Light");
    EXPECT_EQ(UserDefaults::standard().string("selectedTheme"), "GitHub Light");
    const QColor gutter = EditorTheme::githubLight().gutterColor.toQColor();
    QCoreApplication::processEvents();
    for (QWidget* bar : {static_cast<QWidget*>(f.toolbar), static_cast<QWidget*>(f.tabBar),
                         static_cast<QWidget*>(f.statusBar)}) {
        const QImage image = bar->grab().toImage();
        // Samples the pixel three in from the top-right corner of each bar. It must match the new
        // theme's gutter color within the tolerance of near.
        const QColor painted = image.pixelColor(image.width() - 3, 3);
        EXPECT_TRUE(near(painted, gutter))
            << bar->objectName().toStdString() << " " << painted.name().toStdString() << " vs "
            << gutter.name().toStdString();
    }

    // The close button, answered with Cancel: the tab stays.
    f.t.panels.answers = {UnsavedChangesAnswer::cancel};
    // Clicks the centre of the close button's rectangle, which goes through the unsaved-changes
    // question.
    QTest::mouseClick(tab, Qt::LeftButton, {}, tab->closeButtonRect().center());
    EXPECT_EQ(f.t.panels.asked, QStringList({"a.txt"}));
    EXPECT_EQ(f.state.documents().size(), 1);
    EXPECT_EQ(f.tabBar->tabs().value(0), tab);
    // Restores the shared theme so later tests start from the same one.
    ThemeManager::shared().setTheme(before);
}

TEST(ChromeEndToEnd, typingInALargeDocumentScansNoTextReadsNoHeadAndBuildsNoTab) {
    Fixture f;
    // The project is a folder of its own: the preferences file beside it changes as files open.
    const QString project = f.t.dir.path() + "/project";
    kelvotest::writeFile(project + "/.git/HEAD", "ref: refs/heads/main\n");
    // Written before the folder is the project: its own change is no reason to read HEAD.
    QString big;
    // 100000 lines, each ending in CRLF, count as 100001: the empty line after the last break
    // counts too.
    for (int i = 0; i < 100000; ++i)
        big += QStringLiteral("line %1 of the text\r\n").arg(i);
    const QUrl bigFile = f.t.file("project/big.txt", big.toUtf8());
    f.state.setCurrentProject(QUrl::fromLocalFile(project));
    // Five untitled tabs come first, so the big file sits at index 5 for the tab switches at the
    // end.
    for (int i = 0; i < 5; ++i)
        f.state.createNewTab();
    f.state.openFile(bigFile);
    DocumentRightStatus* right = f.statusBar->rightStatus();
    ASSERT_EVENTUALLY_EQ(right->statisticsMenu()->text(), QString("100001 lines"));

    EditorTextView* text = f.textView();
    text->setFocus();
    QTest::keyClicks(text, "ab");
    ASSERT_EVENTUALLY(f.state.currentDocument()->isModified());
    QCoreApplication::processEvents();
    // Flushes any pending count before the counters are sampled.
    right->flushLineCount();

    // Counters are sampled after the first edit, so one-time work done when editing starts is not
    // charged to the keystrokes that follow.
    const qsizetype scanned = DocumentLineCount::charactersScanned();
    const TextMirror* mirror = TextMirror::of(text->document());
    ASSERT_NE(mirror, nullptr);
    const qint64 copied = mirror->charactersCopied();
    const int heads = GitHead::headReads();
    const int tabs = TabItemView::tabsBuilt();
    const qint64 formatLists = LineBreakBridge::formatListsRead();
    QTest::keyClicks(text, "cdef");
    // Characters without a break look up no break kinds.
    EXPECT_EQ(LineBreakBridge::formatListsRead(), formatLists);
    // Return adds one break, giving 100002 lines. "gh" followed by Backspace leaves a single extra
    // character and no extra break.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "gh");
    QTest::keyClick(text, Qt::Key_Backspace);
    ASSERT_EVENTUALLY_EQ(right->statisticsMenu()->text(), QString("100002 lines"));
    // The new break's kind comes from the editor: the count reads no text at all.
    EXPECT_EQ(DocumentLineCount::charactersScanned() - scanned, 0);
    EXPECT_EQ(mirror->charactersCopied() - copied, 0); // no copy of the whole text per keystroke
    EXPECT_EQ(GitHead::headReads(), heads);
    EXPECT_EQ(TabItemView::tabsBuilt(), tabs);

    // The count stays right through undo, a whole-text change and a switch of tabs.
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    // CRLF counts as one break and U+2028 as another, giving 3 lines.
    f.state.currentDocument()->setContent(QStringLiteral("a\r\nb\u2028c"));
    ASSERT_EVENTUALLY_EQ(right->statisticsMenu()->text(), QString("3 lines"));
    f.state.setCurrentDocumentIndex(0);
    // Tab 0 is an empty untitled document, so 1 line. Switching back to tab 5 must show 3 lines at
    // once, with no waiting.
    EXPECT_EQ(right->statisticsMenu()->text(), QString("1 lines"));
    f.state.setCurrentDocumentIndex(5);
    EXPECT_EQ(right->statisticsMenu()->text(), QString("3 lines"));
    // The branch comes from the project's HEAD written at the start.
    EXPECT_EQ(f.statusBar->branchItem()->text(), "main");
}
