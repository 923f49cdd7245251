// The toolbar calls what the menus call, shows the menus' keys, follows the flags and the
// current document's language, and never takes the focus or a shortcut.
#include "App/AppState.h"
#include "Style/Symbols.h"
#include "Views/Toolbar/ToolbarControls.h"
#include "Views/Toolbar/ToolbarView.h"
#include "views/TestState.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::TestState;

namespace {

// Builds a toolbar over a fresh TestState, wired to MenuServices whose edit and openSettings
// callbacks only record what they receive, so tests can see which commands the buttons reach.
// state binds to t.state, which works only because t is declared first. toolbar is declared last,
// so it is destroyed first, before the list and the counter its callbacks write to.
struct Fixture {
    TestState t;
    AppState& state = t.state;
    QList<EditAction> edits;
    int settingsOpened = 0;
    std::unique_ptr<ToolbarView> toolbar;
    Fixture() {
        MenuServices services;
        services.edit = [this](EditAction a) { edits.append(a); };
        services.openSettings = [this] { ++settingsOpened; };
        toolbar = std::make_unique<ToolbarView>(state, services);
        toolbar->resize(1100, 44);
        toolbar->show();
    }
    // For an unknown name this records a non-fatal failure naming the control and still returns
    // null, so a caller that dereferences the result will crash after the report.
    QAbstractButton* control(const char* name) {
        QAbstractButton* c = toolbar->control(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // isHidden is read instead of isVisible, so the answer reflects only the button's own show or
    // hide state and not whether the toolbar window is on screen.
    bool runShown() { return !toolbar->runButton()->isHidden(); }
};

} // namespace

// A control tied to a menu command shows the command's keys in parentheses after its title, and
// one without keys shows the title alone. quickOpen carries its keys in a "badge" property
// instead, and separators in the format menu read as empty texts.
TEST(Toolbar, tooltipsShowTheMenuCommandsKeys) {
    Fixture f;
    const std::pair<const char*, QString> expected[] = {
        {"back", "Back"},
        {"forward", "Forward"},
        {"newFile", "New File (Ctrl+N)"},
        {"open", "Open (Ctrl+O)"},
        {"save", "Save (Ctrl+S)"},
        {"undo", "Undo (Ctrl+Z)"},
        {"redo", "Redo (Ctrl+Shift+Z)"},
        {"toggleSidebar", "Toggle Sidebar (Ctrl+B)"},
        {"toggleMinimap", "Toggle Minimap (Ctrl+Shift+M)"},
        {"toggleBottomPanel", "Toggle Bottom Panel (Ctrl+`)"},
        {"run", "Run (Ctrl+R)"},
        {"settings", "Settings"},
    };
    for (const auto& [name, tip] : expected)
        EXPECT_EQ(f.control(name)->toolTip(), tip) << name;
    EXPECT_EQ(f.control("quickOpen")->property("badge").toString(), "Ctrl+P");

    QStringList items;
    for (QAction* a : f.toolbar->formatMenu()->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"Format JSON (Ctrl+Shift+J)", "Format XML (Ctrl+Shift+X)", "",
                                  "Sort Lines Ascending", "Sort Lines Descending", "", "Transform"}));
}

// Rows are matched by their title with mnemonic ampersands removed, so "&New File" matches "New
// File" and "Save && Close" matches "Save & Close". When a row has no shortcut, or no row matches,
// helpText gives back the title unchanged.
TEST(Toolbar, shortcutTextIgnoresMnemonicsAndMissingRows) {
    QList<MenuRow> rows(2);
    rows[0].title = "&New File";
    rows[0].shortcut = QKeySequence(Qt::CTRL | Qt::Key_N);
    rows[1].title = "Save && Close";
    EXPECT_EQ(ToolbarView::shortcutText(rows, "New File"), "Ctrl+N");
    EXPECT_EQ(ToolbarView::helpText(rows, "Save & Close"), "Save & Close");
    EXPECT_EQ(ToolbarView::helpText(rows, "Nowhere"), "Nowhere");
}

// Every button must refuse focus. Clicking each enabled, visible one (formatMenu is left out) must
// leave focus in the editor, and the toolbar must own no QShortcut and no action with keys.
TEST(Toolbar, takesNoFocusAndNoShortcut) {
    Fixture f;
    QLineEdit editor(f.toolbar.get());
    editor.show();
    editor.setFocus();
    ASSERT_EQ(f.toolbar->focusWidget(), &editor);
    for (QAbstractButton* button : f.toolbar->findChildren<QAbstractButton*>()) {
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
        if (button->isEnabled() && button->isVisible() && button->objectName() != "formatMenu")
            QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(f.toolbar->focusWidget(), &editor);
    EXPECT_TRUE(f.toolbar->findChildren<QShortcut*>().isEmpty());
    for (QAction* action : f.toolbar->findChildren<QAction*>())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
}

// Each button is routed through the same path as its command: newFile adds a document to the
// state, quickOpen sets the state flag, and undo, redo and settings reach the recording services
// in order.
TEST(Toolbar, buttonsDoWhatTheirCommandsDo) {
    Fixture f;
    QTest::mouseClick(f.control("newFile"), Qt::LeftButton);
    EXPECT_EQ(f.state.documents().size(), 1);
    QTest::mouseClick(f.control("quickOpen"), Qt::LeftButton);
    EXPECT_TRUE(f.state.showQuickOpen());
    QTest::mouseClick(f.control("undo"), Qt::LeftButton);
    QTest::mouseClick(f.control("redo"), Qt::LeftButton);
    EXPECT_EQ(f.edits, QList<EditAction>({EditAction::undo, EditAction::redo}));
    QTest::mouseClick(f.control("settings"), Qt::LeftButton);
    EXPECT_EQ(f.settingsOpened, 1);
    EXPECT_FALSE(f.control("back")->isEnabled());
    EXPECT_FALSE(f.control("forward")->isEnabled());

    // Format and transform items replace the current document's text.
    f.state.currentDocument()->setContent("{\"b\":1,\"a\":2}");
    // The first format item rewrites {"b":1,"a":2} as JSON indented by two spaces with keys sorted
    // a before b. The last item carries the Transform submenu, whose first entry yields the keys
    // in upper case.
    f.toolbar->formatMenu()->actions().first()->trigger();
    EXPECT_EQ(f.state.currentDocument()->content(), "{\n  \"a\": 2,\n  \"b\": 1\n}");
    QMenu* transform = f.toolbar->formatMenu()->actions().last()->menu();
    ASSERT_NE(transform, nullptr);
    transform->actions().first()->trigger();
    EXPECT_EQ(f.state.currentDocument()->content(), "{\n  \"A\": 2,\n  \"B\": 1\n}");

    // Without a document they change nothing and do not fail.
    f.state.closeAllTabs();
    // With every tab closed, triggering every item, separators and submenu included, must neither
    // create a document nor fail.
    for (QAction* a : f.toolbar->formatMenu()->actions())
        a->trigger();
    EXPECT_TRUE(f.state.documents().isEmpty());
}

// The toggles stay in step with the state from both sides: a click flips the flag and the button
// together, and a flag set directly on the state updates the button.
TEST(Toolbar, togglesFollowTheFlagsFromEitherSide) {
    Fixture f;
    auto* sidebar = qobject_cast<ToolbarToggleButton*>(f.control("toggleSidebar"));
    auto* bottom = qobject_cast<ToolbarToggleButton*>(f.control("toggleBottomPanel"));
    ASSERT_TRUE(sidebar && bottom);
    EXPECT_TRUE(sidebar->isActive());
    EXPECT_FALSE(bottom->isActive());
    QTest::mouseClick(sidebar, Qt::LeftButton);
    EXPECT_FALSE(f.state.showSidebar());
    EXPECT_FALSE(sidebar->isActive());
    f.state.setShowBottomPanel(true); // as the menu does
    EXPECT_TRUE(bottom->isActive());
    f.state.setShowMinimap(false);
    EXPECT_FALSE(qobject_cast<ToolbarToggleButton*>(f.control("toggleMinimap"))->isActive());
}

// Each language is opened as a snippet and the run button's visibility is compared with
// canRunUnsavedText. The fixed list then pins that predicate to exactly these eight languages.
TEST(Toolbar, runButtonOnlyForLanguagesThatRunUnsavedText) {
    Fixture f;
    EXPECT_FALSE(f.runShown()); // no document
    for (Language language : Languages::allCases()) {
        f.state.openSnippet("x", language, std::nullopt);
        EXPECT_EQ(f.runShown(), Languages::canRunUnsavedText(language))
            << Languages::caseName(language).toStdString();
    }
    const QList<Language> runnable = {Language::swift,      Language::python, Language::javascript,
                                      Language::typescript, Language::go,     Language::shell,
                                      Language::ruby,       Language::php};
    for (Language language : Languages::allCases())
        EXPECT_EQ(Languages::canRunUnsavedText(language), runnable.contains(language));
}

// Visibility follows the current document's language, whether it comes from the file name or is
// set explicitly. After switching to index 1, changing a to python has no effect, while setting
// the current document to plainText hides the button.
TEST(Toolbar, runButtonFollowsTheLanguageAndTheTab) {
    Fixture f;
    f.state.openFile(f.t.file("a.txt"));
    f.state.openFile(f.t.file("b.py"));
    EXPECT_TRUE(f.runShown());
    f.state.setCurrentDocumentIndex(0);
    EXPECT_FALSE(f.runShown());
    const DocumentPtr a = f.state.currentDocument();
    a->setExplicitLanguage(Language::ruby); // chosen in the status bar
    EXPECT_TRUE(f.runShown());
    a->setExplicitLanguage(Language::json);
    EXPECT_FALSE(f.runShown());
    // The button listens to the current document only.
    f.state.setCurrentDocumentIndex(1);
    a->setExplicitLanguage(Language::python);
    f.state.documents()[1]->setExplicitLanguage(Language::plainText);
    EXPECT_FALSE(f.runShown());
}
