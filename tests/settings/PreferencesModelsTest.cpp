// The preferences, keyboard-shortcut and split-editor models, which nothing in the
// running application creates.
#include "App/Preferences/KeyboardShortcutManager.h"
#include "App/Preferences/PreferencesService.h"
#include "App/Preferences/SplitEditorManager.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QFontDatabase>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using M = KeyboardShortcut::Modifier;

// toJson gives an object with exactly the two keys, and the modifiers stay in the order they were
// given (shift, then command). The compact text is byte-exact, and parsing it back with fromJson
// gives an equal shortcut.
TEST(KeyboardShortcut, encodesExactlyKeyAndModifiersAndRefusesAnythingElse) {
    const KeyboardShortcut s{"s", {M::shift, M::command}};
    const QJsonObject json = s.toJson();
    EXPECT_EQ(json.keys(), QStringList({"key", "modifiers"}));
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact),
              R"({"key":"s","modifiers":["shift","command"]})");
    EXPECT_EQ(KeyboardShortcut::fromJson(QJsonDocument(json).toJson()), s);

    // Each of these is refused with an empty result: a missing key or missing modifiers, a key
    // that is not a string, modifiers that are not an array, a modifier in the wrong case, an
    // unknown modifier, a modifier that is not a string, a top-level array, text that is not JSON,
    // and empty input.
    for (const QByteArray& bad :
         {R"({"modifiers":[]})", R"({"key":"s"})", R"({"key":1,"modifiers":[]})",
          R"({"key":"s","modifiers":"command"})", R"({"key":"s","modifiers":["Command"]})",
          R"({"key":"s","modifiers":["hyper"]})", R"({"key":"s","modifiers":[3]})", "[1]", "not json", ""})
        EXPECT_FALSE(KeyboardShortcut::fromJson(bad)) << bad.constData();
}

// The action list has 85 entries, from newFile to surroundWith. fromName matches names
// case-sensitively, and name and fromName turn every action back into itself.
TEST(KeyboardShortcut, actionsAreAFixedOrderedSet) {
    EXPECT_EQ(ShortcutActions::all().size(), 85);
    EXPECT_EQ(ShortcutActions::all().first(), ShortcutAction::newFile);
    EXPECT_EQ(ShortcutActions::fromName("surroundWith"), ShortcutAction::surroundWith);
    EXPECT_EQ(ShortcutActions::all().last(), ShortcutAction::surroundWith);
    EXPECT_FALSE(ShortcutActions::fromName("SurroundWith"));
    for (ShortcutAction a : ShortcutActions::all())
        EXPECT_EQ(ShortcutActions::fromName(ShortcutActions::name(a)), a);
}

// A conflict is decided on the resulting key sequence, not on the stored fields. Command and
// Control both become Ctrl, so {command, control} collapses to Ctrl alone. The key's case and the
// modifiers' order do not matter, while Option, an extra Shift or another key make the sequences
// differ.
TEST(KeyboardShortcut, conflictsWhenTheKeySequencesAreEqual) {
    struct Case {
        KeyboardShortcut a, b;
        bool conflict;
    };
    const Case cases[] = {
        {{"s", {M::command}}, {"s", {M::control}}, true},
        {{"s", {M::command, M::control}}, {"S", {M::control}}, true},
        {{"k", {M::shift, M::command}}, {"k", {M::control, M::shift}}, true},
        {{"s", {M::option}}, {"s", {M::control}}, false},
        {{"s", {M::command}}, {"s", {M::command, M::shift}}, false},
        {{"s", {M::command}}, {"d", {M::command}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.conflictsWith(c.b), c.conflict) << c.a.keySequence().toString().toStdString() << " / "
                                                      << c.b.keySequence().toString().toStdString();
        // Checked in both directions because conflictsWith must be symmetric.
        EXPECT_EQ(c.b.conflictsWith(c.a), c.conflict);
    }
}

// The manager starts from the defaults: save is Command+S, stop reads "Ctrl+." in native text, and
// debug has no key.
TEST(KeyboardShortcutManager, startsWithTheMenuKeysAndRefusesATakenShortcut) {
    KeyboardShortcutManager manager;
    EXPECT_EQ(manager.shortcut(ShortcutAction::save), (KeyboardShortcut{"s", {M::command}}));
    EXPECT_EQ(manager.shortcut(ShortcutAction::stop).keySequence().toString(QKeySequence::NativeText),
              "Ctrl+.");
    EXPECT_TRUE(manager.shortcut(ShortcutAction::debug).key.isEmpty());

    // Each refused assignment returns the action that already holds the sequence and emits
    // nothing, so the spy stays at zero through the next four calls.
    QSignalSpy customs(&manager, &KeyboardShortcutManager::customShortcutsChanged);
    // The same key in another case and the modifiers in another order still conflict.
    EXPECT_EQ(manager.setCustomShortcut({"S", {M::command}}, ShortcutAction::debug), ShortcutAction::save);
    EXPECT_EQ(manager.setCustomShortcut({"z", {M::command, M::shift}}, ShortcutAction::debug),
              ShortcutAction::redo);
    // Command and Control are both Ctrl here.
    EXPECT_EQ(manager.setCustomShortcut({"s", {M::control}}, ShortcutAction::newFile), ShortcutAction::save);
    // Shift+Control+S reaches saveAs even though the modifiers are listed in the other order.
    EXPECT_EQ(manager.setCustomShortcut({"S", {M::shift, M::control}}, ShortcutAction::debug),
              ShortcutAction::saveAs);
    EXPECT_EQ(customs.count(), 0);
    // A free sequence is accepted (nullopt), emits customShortcutsChanged once, and is stored as
    // given.
    EXPECT_EQ(manager.setCustomShortcut({"d", {M::command, M::option}}, ShortcutAction::debug), std::nullopt);
    EXPECT_EQ(customs.count(), 1);
    EXPECT_EQ(manager.shortcut(ShortcutAction::debug), (KeyboardShortcut{"d", {M::command, M::option}}));
    // An action may take back its own key.
    EXPECT_EQ(manager.setCustomShortcut({"s", {M::command}}, ShortcutAction::save), std::nullopt);

    // resetShortcut drops debug's custom key, so it is back to its empty default.
    // resetAllShortcuts leaves no customs, and the full table equals defaultShortcuts.
    manager.resetShortcut(ShortcutAction::debug);
    EXPECT_TRUE(manager.shortcut(ShortcutAction::debug).key.isEmpty());
    manager.resetAllShortcuts();
    EXPECT_TRUE(manager.customShortcuts().isEmpty());
    EXPECT_EQ(manager.shortcuts(), KeyboardShortcutManager::defaultShortcuts());
}

// Members are built in declaration order, so the temporary directory exists before the store file
// path is taken. The service then reads and writes through that store, and everything goes when
// the directory is removed.
struct Prefs {
    QTemporaryDir dir{kelvotest::testHome() + "/prefs-XXXXXX"};
    UserDefaults defaults{dir.path() + "/p.ini"};
    PreferencesService prefs{defaults};
};

// Checks the built-in defaults and the values derived from them. indentString follows tabSize and
// insertSpaces.
TEST(PreferencesService, defaultsDerivedValuesAndReset) {
    Prefs p;
    EXPECT_EQ(p.prefs.fontSize(), 13.0);
    EXPECT_EQ(p.prefs.fontFamily(), "SF Mono");
    EXPECT_EQ(p.prefs.tabSize(), 4);
    EXPECT_FALSE(p.prefs.showWhitespace());
    EXPECT_TRUE(p.prefs.autoIndent());
    EXPECT_EQ(p.prefs.selectedTheme(), "Monokai");
    EXPECT_EQ(p.prefs.terminalFontSize(), 13.0);
    EXPECT_TRUE(p.prefs.terminalShell().startsWith("/bin/"));
    EXPECT_EQ(p.prefs.indentString(), "    ");
    // An uninstalled family falls back to the fixed font, at the size.
    EXPECT_EQ(p.prefs.editorFont().pixelSize(), 13);
    // The fallback font is compared with the system fixed font on fixed pitch only.
    EXPECT_EQ(p.prefs.editorFont().fixedPitch(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).fixedPitch());

    // Setting the value it already has emits nothing: two calls with 2 give one signal.
    QSignalSpy tabChanged(&p.prefs, &PreferencesService::tabSizeChanged);
    p.prefs.setTabSize(2);
    p.prefs.setTabSize(2);
    EXPECT_EQ(tabChanged.count(), 1);
    EXPECT_EQ(p.prefs.indentString(), "  ");
    p.prefs.setInsertSpaces(false);
    EXPECT_EQ(p.prefs.indentString(), "\t");
    // A tab size of 99 still gives an indent of only eight spaces.
    p.prefs.setTabSize(99);
    p.prefs.setInsertSpaces(true);
    EXPECT_EQ(p.prefs.indentString(), QString(8, ' '));

    // The reset emits tabSizeChanged once more: 372 gave 1, 377 gave 2, and the reset gives 3. It
    // also removes every catalog key from the store rather than writing default values.
    p.prefs.resetToDefaults();
    EXPECT_EQ(tabChanged.count(), 3);
    for (const SettingSpec& spec : SettingsCatalog::all())
        EXPECT_FALSE(p.defaults.contains(spec.key)) << spec.key.toStdString();
}

// The export holds 22 settings, with tabSize at its default of 4.
TEST(PreferencesService, importWritesWhatFitsAndNamesWhatItSkips) {
    Prefs p;
    const auto exported = p.prefs.exportSettings();
    ASSERT_TRUE(exported);
    const QJsonObject object = QJsonDocument::fromJson(*exported).object();
    EXPECT_EQ(object.size(), 22);
    EXPECT_EQ(object.value("tabSize").toInt(), 4);

    // Broken JSON, an array and a bare number are all rejected with an error message, and none of
    // them writes anything.
    for (const QByteArray& bad : {QByteArray("{"), QByteArray("[1,2]"), QByteArray("7")}) {
        const auto result = p.prefs.importSettings(bad);
        EXPECT_FALSE(result.accepted);
        EXPECT_FALSE(result.error.isEmpty());
    }
    EXPECT_FALSE(p.defaults.contains("tabSize"));

    // An object is accepted even when some entries fail. fontSize 99 is out of range, the string
    // "yes" and the fraction 2.5 are the wrong type, and colour is not a setting. Each failure is
    // listed as "key: reason" and leaves the store without that key.
    const auto result = p.prefs.importSettings(
        R"({"tabSize": 2, "fontSize": 99, "wordWrap": "yes", "colour": 1, "fontFamily": "Menlo",
            "autoSaveDelay": 2.5, "lineHeight": 1.5})");
    EXPECT_TRUE(result.accepted);
    QStringList written = result.written;
    written.sort();
    EXPECT_EQ(written, QStringList({"fontFamily", "lineHeight", "tabSize"}));
    QStringList skipped = result.skipped;
    skipped.sort();
    EXPECT_EQ(skipped, QStringList({"autoSaveDelay: wrong type", "colour: unknown setting",
                                    "fontSize: out of range", "wordWrap: wrong type"}));
    EXPECT_EQ(p.prefs.tabSize(), 2);
    EXPECT_EQ(p.prefs.lineHeight(), 1.5);
    EXPECT_FALSE(p.defaults.contains("fontSize"));
}

// Builds a shared document with a fixed file URL and an explicit language, so a split copy can be
// seen to drop that language. The modified flag is set after construction.
DocumentPtr doc(const QString& text, bool modified = false) {
    auto d = std::make_shared<Document>(text, QUrl::fromLocalFile("/tmp/x.py"), Language::swift);
    d->setIsModified(modified);
    return d;
}

// Splitting with no editors is ignored.
TEST(SplitEditorManager, splitsAfterTheSourceAndClosesAllButTheLast) {
    SplitEditorManager m;
    m.splitHorizontally();
    EXPECT_TRUE(m.editors().isEmpty());

    auto a = std::make_shared<EditorPane>(doc("a"));
    auto b = std::make_shared<EditorPane>(doc("b", true));
    auto c = std::make_shared<EditorPane>(doc("c"));
    m.setEditors({a, b, c});
    // The copy goes right after its source (index 2) and becomes active. It is a separate Document
    // with the same text and URL, no explicit language and no modified flag, so editing it leaves
    // b unchanged.
    m.splitVertically(b);
    ASSERT_EQ(m.editors().size(), 4);
    const EditorPanePtr copy = m.editors()[2];
    EXPECT_EQ(m.activeEditor(), copy);
    EXPECT_EQ(m.layout(), SplitLayout::vertical);
    EXPECT_NE(copy->document(), b->document());
    EXPECT_EQ(copy->document()->content(), "b");
    EXPECT_EQ(copy->document()->fileURL(), b->document()->fileURL());
    // The language follows the file again; the copy of a modified document is not modified.
    EXPECT_FALSE(copy->document()->explicitLanguage());
    EXPECT_TRUE(b->document()->isModified());
    EXPECT_FALSE(copy->document()->isModified());
    copy->document()->setContent("changed");
    EXPECT_EQ(b->document()->content(), "b");

    // Without a source: the active pane.
    m.splitHorizontally();
    EXPECT_EQ(m.editors()[3], m.activeEditor());
    EXPECT_EQ(m.layout(), SplitLayout::horizontal);

    // Closing a pane other than the active one keeps the active pane. Closing the active pane
    // makes the first pane active.
    m.setActiveEditor(a);
    m.closePane(c);
    EXPECT_EQ(m.activeEditor(), a);
    m.closePane(a);
    EXPECT_EQ(m.activeEditor(), m.editors().first());
    // At one pane the layout returns to single, and closing that last pane leaves the list
    // unchanged.
    while (m.editors().size() > 1)
        m.closePane(m.editors().last());
    EXPECT_EQ(m.layout(), SplitLayout::single);
    const EditorPanePtr last = m.editors().first();
    m.closePane(last);
    EXPECT_EQ(m.editors(), QList<EditorPanePtr>({last}));
}

} // namespace
