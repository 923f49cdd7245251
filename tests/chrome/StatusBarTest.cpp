// The status bar shows the current document's fields and writes only the field chosen;
// a menu acts on the document it was built for.
#include "App/AppState.h"
#include "Core/Editor/EditorTheme.h"
#include "Core/Editor/ThemeManager.h"
#include "Eventually.h"
#include "Style/Symbols.h"
#include "Views/StatusBar/DocumentStatus.h"
#include "Views/StatusBar/StatusBarItem.h"
#include "Views/StatusBar/StatusBarView.h"
#include "views/TestState.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

using kelvotest::TestState;

namespace {

// A status bar alone over a TestState's app state, shown at 1200x26 with no main window.
struct Fixture {
    TestState t;
    AppState& state = t.state;
    std::unique_ptr<StatusBarView> bar;
    Fixture() {
        bar = std::make_unique<StatusBarView>(state);
        bar->resize(1200, 26);
        bar->show();
    }
    DocumentRightStatus& right() { return *bar->rightStatus(); }
    DocumentLeftStatus& left() { return *bar->leftStatus(); }
    // Three passes of event processing, so updates queued by a state change have run before the
    // fields are read.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

// Lists a menu's entries as texts, with each separator as "-", so a whole menu can be compared in
// one expectation.
QStringList texts(QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions())
        list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
}

// Texts of the checked entries only, in menu order.
QStringList checked(QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions()) {
        if (a->isChecked())
            list << a->text();
    }
    return list;
}

// Returns the entry with exactly this text, or fails the test and returns null.
QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

} // namespace

TEST(StatusBar, withoutDocumentOnlyTheThemeAndBell) {
    Fixture f;
    // With no document, both document sides and the branch are hidden.
    EXPECT_TRUE(f.left().isHidden());
    EXPECT_TRUE(f.right().isHidden());
    EXPECT_TRUE(f.bar->branchItem()->isHidden());
    EXPECT_FALSE(f.bar->themeMenu()->isHidden());
    EXPECT_EQ(f.bar->bellButton()->property(Symbols::propertyName).toString(), "bell");
}

TEST(StatusBar, showsTheDocumentsFields) {
    Fixture f;
    // An empty untitled document shows the default of each field.
    const DocumentPtr d = f.t.untitled("");
    f.settle();
    EXPECT_EQ(f.left().languageMenu()->text(), "Plain Text");
    EXPECT_EQ(f.left().languageMenu()->icon(), "doc");
    EXPECT_EQ(f.left().encodingMenu()->text(), "UTF-8");
    EXPECT_EQ(f.left().lineEndingMenu()->text(), "LF (Unix)");
    EXPECT_EQ(f.right().positionItem()->text(), "Ln 1, Col 1");
    EXPECT_EQ(f.right().statisticsMenu()->text(), "1 lines");
    EXPECT_EQ(f.right().statisticsMenu()->icon(), "doc.text");
    EXPECT_EQ(f.right().indentationMenu()->text(), "Spaces: 4");
    EXPECT_TRUE(f.right().selectionItem()->isHidden());

    // The first two fields show as Ln 12 and Col 5; the third field does not appear in the text.
    d->setCursorPosition({12, 5, 0});
    EXPECT_EQ(f.right().positionItem()->text(), "Ln 12, Col 5");
    d->setSelection(TextSelection{{1, 1, 9}, {1, 5, 5}});
    EXPECT_FALSE(f.right().selectionItem()->isHidden());
    EXPECT_EQ(f.right().selectionItem()->text(), "4 selected");
    EXPECT_TRUE(f.right().selectionItem()->highlight());
    d->setSelection(std::nullopt);
    EXPECT_TRUE(f.right().selectionItem()->isHidden());

    // Two breaks give 3 lines, the last one empty. Characters: 5 + 5 letters plus one for each
    // break makes 12, so CRLF counts as one character.
    d->setContent("hello\r\nworld\n");
    ASSERT_EVENTUALLY_EQ(f.right().statisticsMenu()->text(), QString("3 lines"));
    QMenu* statistics = f.right().statisticsMenu()->buildMenu();
    EXPECT_EQ(texts(statistics), QStringList({"Lines: 3", "Characters: 12", "Words: 2"}));
    // Texts to read, not commands: each is a label that nothing can choose.
    for (QAction* entry : statistics->actions()) {
        SCOPED_TRACE(entry->text().toStdString());
        auto* shown = qobject_cast<QWidgetAction*>(entry);
        ASSERT_NE(shown, nullptr);
        auto* label = qobject_cast<QLabel*>(shown->defaultWidget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), entry->text());
        EXPECT_FALSE(entry->isCheckable());
    }
}

TEST(StatusBar, openingAFileShowsItsFirstLineBreak) {
    Fixture f;
    const QByteArray bytes = "one\r\ntwo\n";
    f.state.openFile(f.t.file("crlf.txt", bytes));
    // The first break found, CRLF, decides what the line-ending field shows, even though an LF
    // follows.
    EXPECT_EQ(f.left().lineEndingMenu()->text(), "CRLF (Windows)");
    EXPECT_EQ(f.state.currentDocument()->content().toUtf8(), bytes); // shown only, never converted
    f.state.openFile(f.t.file("cr.txt", "one\rtwo"));
    EXPECT_EQ(f.left().lineEndingMenu()->text(), "CR (Classic Mac)");
}

TEST(StatusBar, languageMenuChecksTheDerivedLanguageAndSetsTheExplicitOne) {
    Fixture f;
    f.state.openFile(f.t.file("script.py"));
    const DocumentPtr d = f.state.currentDocument();
    QMenu* menu = f.left().languageMenu()->buildMenu();
    // One entry per language, from Plain Text to SQL.
    EXPECT_EQ(menu->actions().size(), languageCount);
    EXPECT_EQ(menu->actions().first()->text(), "Plain Text");
    EXPECT_EQ(menu->actions().last()->text(), "SQL");
    // Python is derived from the .py name and is checked even though no language was set.
    EXPECT_EQ(checked(menu), QStringList({"Python"}));
    EXPECT_EQ(f.left().languageMenu()->icon(), "chevron.left.forwardslash.chevron.right");

    entry(menu, "Python")->trigger(); // even the derived one becomes explicit
    EXPECT_EQ(d->explicitLanguage(), Language::python);
    entry(f.left().languageMenu()->buildMenu(), "C++")->trigger();
    EXPECT_EQ(d->language(), Language::cpp);
    EXPECT_EQ(f.left().languageMenu()->text(), "C++");
    // The icon changes with the language: the code badge for Python, doc for C++.
    EXPECT_EQ(f.left().languageMenu()->icon(), "doc");
}

TEST(StatusBar, encodingLineEndingAndIndentationRewriteNoText) {
    Fixture f;
    // The text mixes CRLF, LF and a tab, so any rewrite by the three menus would show in the
    // content.
    const QString text = "a\r\n\tb\n";
    const DocumentPtr d = f.t.untitled(text);
    entry(f.left().encodingMenu()->buildMenu(), "UTF-16")->trigger();
    entry(f.left().lineEndingMenu()->buildMenu(), "CRLF (Windows)")->trigger();
    QMenu* indentation = f.right().indentationMenu()->buildMenu();
    EXPECT_EQ(texts(indentation), QStringList({"Spaces: 2", "Spaces: 4", "Spaces: 8", "-", "Tabs"}));
    // No indentation entry is checked before the first choice here.
    EXPECT_TRUE(checked(indentation).isEmpty());
    entry(indentation, "Spaces: 8")->trigger();

    // After all three choices the content is still exactly the original text.
    EXPECT_EQ(d->content(), text);
    EXPECT_EQ(f.left().encodingMenu()->text(), "UTF-16");
    EXPECT_EQ(checked(f.left().encodingMenu()->buildMenu()), QStringList({"UTF-16"}));
    EXPECT_EQ(f.left().lineEndingMenu()->text(), "CRLF (Windows)");
    EXPECT_EQ(checked(f.left().lineEndingMenu()->buildMenu()), QStringList({"CRLF (Windows)"}));
    EXPECT_EQ(f.right().indentationMenu()->text(), "Spaces: 8");
    entry(f.right().indentationMenu()->buildMenu(), "Tabs")->trigger();
    EXPECT_EQ(f.right().indentationMenu()->text(), "Tabs");
    EXPECT_EQ(d->content(), text);
}

TEST(StatusBar, aMenuActsOnTheDocumentItWasBuiltFor) {
    Fixture f;
    DocumentPtr first = f.t.untitled("one");
    // Built while the first document is current; that is the one the menu must act on.
    QMenu* menu = f.left().languageMenu()->buildMenu();
    DocumentPtr second = f.t.untitled("two"); // another tab became current meanwhile
    entry(menu, "Go")->trigger();
    EXPECT_EQ(first->explicitLanguage(), Language::go);
    EXPECT_EQ(second->explicitLanguage(), std::nullopt);

    // Closed meanwhile and gone: the choice does nothing.
    QMenu* stale = f.right().indentationMenu()->buildMenu();
    // A weak_ptr shows the document is really destroyed, not just closed.
    std::weak_ptr<Document> gone = second;
    f.state.closeAllTabs();
    first.reset();
    second.reset();
    ASSERT_TRUE(gone.expired());
    // Triggering the stale menu must do nothing; the test passes as long as this returns.
    entry(stale, "Tabs")->trigger();
}

TEST(StatusBar, themeMenuListsTheBuiltInsAndChoosesThroughTheManager) {
    Fixture f;
    ThemeManager& themes = ThemeManager::shared();
    const EditorTheme before = themes.currentTheme();
    QMenu* menu = f.bar->themeMenu()->buildMenu();
    // The six built-in themes, in this order.
    EXPECT_EQ(texts(menu), QStringList({"Monokai", "Dracula", "Solarized Dark", "One Dark", "GitHub Light",
                                        "Neon Kelvo"}));
    EXPECT_EQ(checked(menu), QStringList({before.name}));

    entry(menu, "Dracula")->trigger();
    EXPECT_EQ(themes.currentTheme().name, "Dracula");
    EXPECT_EQ(f.bar->themeMenu()->text(), "Dracula");

    EditorTheme custom = EditorTheme::oneDark();
    // The name has markup and an ampersand. It must show literally, and since it matches no
    // built-in, no entry is checked.
    custom.name = "My <b>Theme</b> & Co";
    themes.setTheme(custom);
    EXPECT_EQ(f.bar->themeMenu()->text(), custom.name);
    EXPECT_TRUE(checked(f.bar->themeMenu()->buildMenu()).isEmpty());
    // Restores the shared theme for later tests.
    themes.setTheme(before);
}

TEST(StatusBar, branchItemOnlyForAProjectWithARepository) {
    Fixture f;
    const QString project = f.t.dir.path() + "/project";
    kelvotest::writeFile(project + "/.git/HEAD", "ref: refs/heads/feature/x\n");
    kelvotest::writeFile(project + "/file.txt", "x");
    // A document inside the repository is not a project.
    f.state.openFile(QUrl::fromLocalFile(project + "/file.txt"));
    // The branch stays hidden while there is no current project, even though the file sits inside
    // a repository.
    EXPECT_TRUE(f.bar->branchItem()->isHidden());

    f.state.setCurrentProject(QUrl::fromLocalFile(project));
    EXPECT_FALSE(f.bar->branchItem()->isHidden());
    EXPECT_EQ(f.bar->branchItem()->text(), "feature/x");
    EXPECT_EQ(f.bar->branchItem()->icon(), "arrow.triangle.branch");

    // A long name is elided in the middle and whole in the tooltip, shown literally.
    const QString longName = QString("<b>&") + QString(300, QChar('n'));
    // A 303-character branch name that starts with markup and an ampersand.
    kelvotest::writeFile(project + "/.git/HEAD", ("ref: refs/heads/" + longName + "\n").toUtf8());
    ASSERT_EVENTUALLY_EQ(f.bar->branchItem()->text(), longName);
    // The item is elided to at most 300 pixels wide.
    EXPECT_LE(f.bar->branchItem()->sizeHint().width(), 300);
    // The tooltip carries the whole name, escaped so the markup shows as text.
    EXPECT_TRUE(f.bar->branchItem()->toolTip().contains("&lt;b&gt;&amp;nnn"));

    // The test's own directory has no .git, so the branch item hides again.
    f.state.setCurrentProject(QUrl::fromLocalFile(f.t.dir.path())); // no repository there
    EXPECT_TRUE(f.bar->branchItem()->isHidden());
}
