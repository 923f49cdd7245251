// The editor area: one editor for whichever document is current, or the welcome page
// with its buttons and the first five recent files.
#include "Core/Editor/KelvoEditorView.h"
#include "Core/Editor/ThemeAppearance.h"
#include "Core/Editor/ThemeManager.h"
#include "PaintedContrast.h"
#include "Style/Contrast.h"
#include "TestState.h"
#include "Views/EditorArea/EditorArea.h"
#include "Views/EditorArea/WelcomeView.h"
#include "Views/MainWindow.h"
#include "Views/WorkbenchView.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::TestState;

// The steps run in order on one area: the page with no documents, its texts and painted buttons,
// then recent files after seven opens, then opening one of them from its row.
TEST(WelcomeView, buttonsAndTheFirstFiveRecentFiles) {
    TestState t;
    EditorArea area(t.state);
    WelcomeView* welcome = area.welcome();
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(area.editor(), nullptr);
    EXPECT_EQ(welcome->recentBox(), nullptr); // no recent files, no box
    EXPECT_EQ(welcome->newFileButton()->text(), "New File");
    EXPECT_EQ(welcome->newFileButton()->property("symbolName").toString(), "plus");
    EXPECT_EQ(welcome->openFileButton()->text(), "Open File");
    EXPECT_EQ(welcome->openFileButton()->property("symbolName").toString(), "folder");
    // The page's own texts, top to bottom after the symbol: the bold title, then the subtitle.
    QStringList texts;
    const QLabel* title = nullptr;
    // Only labels placed directly on the page are read, so the name and folder labels inside
    // recent rows and button texts stay out of the list; labels with empty text are skipped.
    for (const QLabel* label : welcome->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text().isEmpty())
            continue;
        texts << label->text();
        if (label->text() == "KelvoStudio")
            title = label;
    }
    EXPECT_EQ(texts, QStringList(
                         {"KelvoStudio", "Start editing by creating a new file or opening an existing one"}));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->font().bold());
    // Both buttons are the prominent kind: filled with the accent colour (taken as much
    // darker as its label needs), as painted.
    ThemeAppearance::apply(ThemeManager::shared().currentTheme().isDark); // the application's style
    area.resize(800, 600);
    area.show();
    // The window must be exposed before it is grabbed, or the captured pixels would not show the
    // painted buttons.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    const QColor accent = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    for (QPushButton* button : {welcome->newFileButton(), welcome->openFileButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(button->property("prominent").toBool());
        const QColor face = painted::readButton(painted::shotOf(button->window()), button).face;
        // The face matches the accent's hue within 8 degrees, keeps strong saturation (at least
        // 200 of 255), and is no lighter than the accent, so it may equal the accent or be darker.
        EXPECT_NEAR(face.hslHue(), accent.hslHue(), 8) << face.name().toStdString();
        EXPECT_GE(face.hslSaturation(), 200) << face.name().toStdString();
        EXPECT_LE(Contrast::luminance(face), Contrast::luminance(accent)) << face.name().toStdString();
    }

    for (int i = 1; i <= 7; ++i) // newest first: f7 ... f1
        t.state.openFile(t.file(QStringLiteral("f%1.txt").arg(i)));
    // With every tab closed the welcome page comes back, and it is fetched again rather than
    // relying on the earlier pointer.
    t.state.closeAllTabs();
    welcome = area.welcome();
    ASSERT_NE(welcome, nullptr);

    ASSERT_NE(welcome->recentBox(), nullptr);
    const QList<QPushButton*> rows = welcome->recentRows();
    // Seven files were opened but only five rows appear; row i shows f(7 - i), so row 0 is f7.txt
    // and row 4 is f3.txt, each in the test folder.
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i]->findChild<QLabel*>("name")->text(), QStringLiteral("f%1.txt").arg(7 - i));
        EXPECT_EQ(rows[i]->findChild<QLabel*>("folder")->text(), t.dir.path());
    }

    // A row opens its file; the editor replaces the welcome page.
    rows[2]->click();
    ASSERT_EQ(t.state.documents().size(), 1);
    EXPECT_EQ(t.state.currentDocument()->fileURL(), QUrl::fromLocalFile(t.dir.path() + "/f5.txt"));
    EXPECT_EQ(area.welcome(), nullptr);
    ASSERT_NE(area.editor(), nullptr);
}

TEST(WelcomeView, parentFolderOfARecentFile) {
    // Spaces in the path come back as typed, not percent-encoded, and a file at the root gives "/"
    // rather than an empty string.
    EXPECT_EQ(WelcomeView::parentFolderText(QUrl::fromLocalFile("/home/u/a b/c.txt")), "/home/u/a b");
    EXPECT_EQ(WelcomeView::parentFolderText(QUrl::fromLocalFile("/c.txt")), "/");
}

TEST(EditorArea, oneEditorTakesOnEachCurrentDocumentAndTheWelcomePageReturns) {
    TestState t;
    EditorArea area(t.state);
    // With no documents the page's New File button creates the first one.
    area.welcome()->newFileButton()->click();
    ASSERT_EQ(t.state.documents().size(), 1);
    KelvoEditorView* editor = area.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->document(), t.state.currentDocument());

    t.untitled("second");
    // The area keeps one editor view and points it at the new current document instead of making a
    // second view.
    EXPECT_EQ(area.editor(), editor); // the same view, a new document
    EXPECT_EQ(editor->document(), t.state.currentDocument());

    // A state setting reaches the existing editor without rebuilding it.
    t.state.setShowMinimap(false);
    EXPECT_FALSE(editor->showMinimap());

    // An index past the end means no current document.
    t.state.setCurrentDocumentIndex(5);
    EXPECT_EQ(area.editor(), nullptr);
    ASSERT_NE(area.welcome(), nullptr);

    t.state.setCurrentDocumentIndex(0);
    ASSERT_NE(area.editor(), nullptr);
    // Index 0 was made current again with two documents open, so closing index 0 twice closes
    // both.
    t.state.closeTab(0);
    t.state.closeTab(0);
    EXPECT_EQ(area.editor(), nullptr);
    EXPECT_NE(area.welcome(), nullptr);
}

TEST(EditorArea, theWindowsBackgroundIsTheThemes) {
    TestState t;
    MainWindow window(t.state, {});
    EXPECT_TRUE(window.workbench()->autoFillBackground());
    // Each theme in turn sets the workbench's Window colour to that theme's background.
    for (const EditorTheme& theme : EditorTheme::allThemes()) {
        ThemeManager::shared().setTheme(theme);
        EXPECT_EQ(window.workbench()->palette().color(QPalette::Window), theme.backgroundColor.toQColor())
            << theme.name.toStdString();
    }
    // The shared theme outlives this test, so it is set to a fixed theme instead of whichever came
    // last in the list.
    ThemeManager::shared().setTheme(EditorTheme::monokai());
}

TEST(EditorArea, saysWhenTheCurrentFileChangedOrWentAwayOnDisk) {
    TestState t;
    EditorArea area(t.state);
    t.state.openFile(t.file("a.txt"));
    const DocumentPtr a = t.state.currentDocument();
    t.state.openFile(t.file("b.txt"));
    const DocumentPtr b = t.state.currentDocument();
    QLabel* notice = area.diskNotice();
    ASSERT_NE(notice, nullptr);
    // Neither file has a disk flag yet, so the notice starts hidden.
    EXPECT_TRUE(notice->isHidden());

    b->setChangedOnDisk(true);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(),
              QString::fromUtf8("“b.txt” has been changed on disk by another program. Your text is "
                                "kept here; saving asks before it replaces the file."));
    // Another tab's file says nothing about this one.
    t.state.setCurrentDocumentIndex(0);
    EXPECT_TRUE(notice->isHidden());
    // The deleted wording differs from the changed wording, and the notice names the current file.
    a->setDeletedOnDisk(true);
    EXPECT_EQ(notice->text(),
              QString::fromUtf8(
                  "“a.txt” was deleted on disk. Its text is kept here; saving writes the file again."));
    a->setDeletedOnDisk(false);
    EXPECT_TRUE(notice->isHidden());
    // b.txt keeps its changed-on-disk flag across tab switches, so returning to it shows the
    // notice again.
    t.state.setCurrentDocumentIndex(1);
    EXPECT_FALSE(notice->isHidden());
}
