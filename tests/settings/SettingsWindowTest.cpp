// The settings window: the seventeen stored settings through their controls, the
// Themes, Keybindings and Extensions tabs, and the window opened from the real menu.
#include "Views/Settings/SettingsWindow.h"
#include "App/MenuCommands.h"
#include "App/Preferences/SettingsCatalog.h"
#include "Core/Editor/ThemeManager.h"
#include "Eventually.h"
#include "Services/UserDefaults.h"
#include "Style/SystemColors.h"
#include "Views/MainMenu.h"
#include "Views/MainWindow.h"
#include "Views/Settings/EditorSettingsView.h"
#include "Views/Settings/ExtensionSettingsView.h"
#include "Views/Settings/GeneralSettingsView.h"
#include "Views/Settings/KeybindingsView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Settings/ThemePreview.h"
#include "Views/Settings/ThemeSettingsView.h"
#include "Views/WorkbenchView.h"
#include "views/TestState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <map>

namespace {

// The seventeen keys the General and Editor tabs store. storedKeys looks at exactly these, and the
// toggle loops look up a checkbox whose object name is each key, skipping keys that have no
// checkbox.
const QStringList windowKeys = {"autoSave",         "autoSaveDelay",
                                "showWelcome",      "reopenFiles",
                                "confirmClose",     "fontSize",
                                "fontFamily",       "lineHeight",
                                "tabSize",          "insertSpaces",
                                "wordWrap",         "showLineNumbers",
                                "showMinimap",      "highlightCurrentLine",
                                "showIndentGuides", "matchBrackets",
                                "autoCloseBrackets"};

// Records the links the application would have opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Every URL handed to open, in the order it arrived; the Extensions test expects this to stay
    // empty.
    QList<QUrl> urls;
    // Q_INVOKABLE lets QDesktopServices::setUrlHandler reach this slot through the meta-object
    // system by the method name "open".
    Q_INVOKABLE void open(const QUrl& url) { urls << url; }
};

// Top-level widgets that are visible right now. Tests take this list before a click and again
// after it, so any dialog or window the click opened shows up as a difference.
QWidgetList visibleWindows() {
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

// The themes' names in their given order, so two theme lists can be compared with EXPECT_EQ.
QStringList themeNames(const QList<EditorTheme>& themes) {
    QStringList names;
    for (const EditorTheme& t : themes)
        names << t.name;
    return names;
}

// One temporary folder holds the settings file, the theme settings file and the Themes folder, so
// each test starts with nothing stored. Members initialize in declaration order, so dir exists
// before the paths are built and themeDefaults before themes.
struct Window {
    QTemporaryDir dir{kelvotest::testHome() + "/settings-XXXXXX"};
    UserDefaults defaults{dir.path() + "/p.ini"};
    UserDefaults themeDefaults{dir.path() + "/t.ini"};
    ThemeManager themes{themeDefaults, dir.path() + "/Themes"};
    // Held by unique_ptr so open() can drop the current view and build a fresh one.
    std::unique_ptr<SettingsView> view;

    // Each call destroys any previous view and builds a new one that reads the files afresh. It
    // visits every tab with an event-loop turn so each page has been shown once, then goes back to
    // the first tab, which the tests expect to be current.
    void open() {
        view = std::make_unique<SettingsView>(defaults, themes);
        view->show();
        for (int i = 0; i < view->count(); ++i) {
            view->setCurrentIndex(i);
            QCoreApplication::processEvents();
        }
        view->setCurrentIndex(0);
    }
    // Looks a child up by type and object name; it returns null when there is none, which lets
    // callers skip keys that have no control of that type.
    template <typename T> T* find(const QString& name) const { return view->findChild<T*>(name); }
    // The keys of windowKeys present in the defaults file, in windowKeys order. An empty list
    // means nothing has been written.
    QStringList storedKeys() const {
        QStringList keys;
        for (const QString& k : windowKeys)
            if (defaults.contains(k))
                keys << k;
        return keys;
    }
};

// With nothing stored, opening shows every default, and showing them must not write any of them
// back.
TEST(SettingsWindow, opensWithTheDefaultsAndWritesNothing) {
    Window w;
    w.open();
    EXPECT_EQ(w.view->size(), QSize(600, 450));
    QStringList titles;
    for (int i = 0; i < w.view->count(); ++i)
        titles << w.view->tabText(i);
    EXPECT_EQ(titles, QStringList({"General", "Editor", "Themes", "Keybindings", "Extensions"}));
    EXPECT_EQ(w.view->currentIndex(), 0);

    // Every toggle starts on except wordWrap. Keys without a checkbox (the delay, font size,
    // family, line height and tab size) are skipped here.
    for (const QString& key : windowKeys) {
        if (auto* box = w.find<QCheckBox>(key))
            EXPECT_EQ(box->isChecked(), key != "wordWrap") << key.toStdString();
    }
    auto* general = w.view->findChild<GeneralSettingsView*>();
    auto* editor = w.view->findChild<EditorSettingsView*>();
    EXPECT_EQ(general->delayLabel()->text(), "Auto save delay: 5 seconds");
    EXPECT_TRUE(general->delayStepper()->isVisibleTo(general));
    EXPECT_EQ(editor->fontFamilyPicker()->currentText(), "SF Mono");
    EXPECT_EQ(editor->fontFamilyPicker()->count(), 6);
    EXPECT_EQ(editor->fontSizeLabel()->text(), "Font size: 13");
    EXPECT_EQ(editor->lineHeightLabel()->text(), "Line height: 1.4");
    EXPECT_EQ(editor->tabSizeLabel()->text(), "Tab size: 4");
    // Visiting all five tabs stored no key.
    EXPECT_EQ(w.storedKeys(), QStringList());
}

TEST(SettingsWindow, aChangeWritesExactlyItsKeyTypeAndValue) {
    Window w;
    w.open();
    auto* general = w.view->findChild<GeneralSettingsView*>();
    auto* editor = w.view->findChild<EditorSettingsView*>();

    // Every toggle writes its own key as a truth value.
    for (const QString& key : windowKeys) {
        auto* box = w.find<QCheckBox>(key);
        if (!box)
            continue;
        // before is also the fallback passed to boolean, so the check below passes only if a value
        // was really stored and it is the flipped one.
        const bool before = box->isChecked();
        box->click();
        // A click stores exactly one key, its own; a toggle that wrote others would show here.
        EXPECT_EQ(w.storedKeys(), QStringList({key}));
        EXPECT_EQ(w.defaults.boolean(key, before), !before);
        // Removing the key again keeps the next toggle's check down to one key.
        w.defaults.remove(key);
    }
    // Reopening reloads the controls from a file without the toggled keys. The old pointers lead
    // into the destroyed view, so they must be looked up again.
    w.open();
    general = w.view->findChild<GeneralSettingsView*>();
    editor = w.view->findChild<EditorSettingsView*>();

    editor->fontSizeSlider()->setValue(17);
    EXPECT_EQ(w.defaults.number("fontSize"), 17.0);
    EXPECT_EQ(editor->fontSizeLabel()->text(), "Font size: 17");
    // The line height slider counts in tenths: 20 shows "2.0", and 14 stores 14 / 10.0, which
    // compares equal to the literal 1.4.
    editor->lineHeightSlider()->setValue(20);
    EXPECT_EQ(editor->lineHeightLabel()->text(), "Line height: 2.0");
    editor->lineHeightSlider()->setValue(14);
    EXPECT_EQ(w.defaults.number("lineHeight"), 1.4); // exactly n / 10.0
    // Five steps down from the default 4 would give -1. The stepper stops at its minimum 2, and 2
    // is what is stored.
    editor->tabSizeStepper()->stepBy(-5);
    EXPECT_EQ(w.defaults.integer64("tabSize"), 2);
    EXPECT_EQ(editor->tabSizeLabel()->text(), "Tab size: 2");
    // Emitting activated directly plays the part of a user's pick; entry 1 is expected to be
    // Menlo.
    editor->fontFamilyPicker()->activated(1);
    EXPECT_EQ(w.defaults.string("fontFamily"), "Menlo");

    // 5 plus 100 steps stops at the maximum, 60.
    general->delayStepper()->stepBy(100);
    EXPECT_EQ(w.defaults.integer64("autoSaveDelay"), 60);
    EXPECT_EQ(general->delayLabel()->text(), "Auto save delay: 60 seconds");
    // Turning auto save off hides the delay and keeps it.
    w.find<QCheckBox>("autoSave")->click();
    // Only the stepper's visibility follows the toggle; the stored 60 is still shown once auto
    // save is back on.
    EXPECT_FALSE(general->delayStepper()->isVisibleTo(general));
    w.find<QCheckBox>("autoSave")->click();
    EXPECT_TRUE(general->delayStepper()->isVisibleTo(general));
    EXPECT_EQ(general->delayLabel()->text(), "Auto save delay: 60 seconds");

    // Reopening shows what was stored.
    w.open();
    // A freshly built view reads back the family and size stored above.
    EXPECT_EQ(w.view->findChild<EditorSettingsView*>()->fontFamilyPicker()->currentText(), "Menlo");
    EXPECT_EQ(w.view->findChild<EditorSettingsView*>()->fontSizeLabel()->text(), "Font size: 17");
}

// Each numeric control and its label show the same value, whatever is stored: out of range
// at the nearest end, unreadable as the default; and showing it rewrites nothing.
TEST(SettingsWindow, oddStoredValuesShowTheSameInControlAndLabelWithoutBeingRewritten) {
    // Each case writes its raw value with QSettings, past UserDefaults' typed setters. It then
    // checks that control and label agree and that the file is unchanged. control is an int, so a
    // line height is compared in tenths.
    const struct {
        QString key;
        QVariant stored;
        int control; // the stepper's or slider's value (the line height's in tenths)
        QString label;
    } cases[] = {
        {"autoSaveDelay", 100, 60, "Auto save delay: 60 seconds"},
        {"autoSaveDelay", 0, 1, "Auto save delay: 1 seconds"},
        {"autoSaveDelay", "soon", 5, "Auto save delay: 5 seconds"},
        {"tabSize", "many", 4, "Tab size: 4"},
        {"tabSize", 1, 2, "Tab size: 2"},
        {"tabSize", 99, 8, "Tab size: 8"},
        {"fontSize", "nan", 13, "Font size: 13"},
        {"fontSize", "1e308", 24, "Font size: 24"},
        {"fontSize", "-1e308", 10, "Font size: 10"},
        {"fontSize", 13.7, 13, "Font size: 13"},
        {"fontSize", 30.5, 24, "Font size: 24"},
        {"fontSize", 3, 10, "Font size: 10"},
        {"lineHeight", "inf", 20, "Line height: 2.0"},
        {"lineHeight", "banana", 14, "Line height: 1.4"},
        {"tabSize", "99999999999999999999", 8, "Tab size: 8"},
        {"lineHeight", 5, 20, "Line height: 2.0"},
        {"lineHeight", 0.25, 10, "Line height: 1.0"},
        {"lineHeight", 1.26, 13, "Line height: 1.3"},
    };
    // Worked numbers from the cases: a font size of 13.7 shows 13, a line height of 1.26 shows 13
    // tenths ("1.3"), and a line height of 5 shows 20 tenths, the top of its range.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " = " + c.stored.toString().toStdString());
        // A fresh Window per case, so each starts from an empty file. The raw write comes before
        // open so the new view reads it.
        Window w;
        QSettings raw(w.defaults.fileName(), QSettings::IniFormat);
        raw.setValue(c.key, c.stored);
        // sync flushes the value to disk before the view's UserDefaults reads the same file.
        raw.sync();
        w.open();
        auto* general = w.view->findChild<GeneralSettingsView*>();
        auto* editor = w.view->findChild<EditorSettingsView*>();
        // Pairs each numeric key with its label and its control's value, read right after open, so
        // one lookup by c.key checks the case. at() throws for a key not in the map.
        const std::map<QString, std::pair<const QLabel*, int>> shown = {
            {"autoSaveDelay", {general->delayLabel(), general->delayStepper()->value()}},
            {"tabSize", {editor->tabSizeLabel(), editor->tabSizeStepper()->value()}},
            {"fontSize", {editor->fontSizeLabel(), editor->fontSizeSlider()->value()}},
            {"lineHeight", {editor->lineHeightLabel(), editor->lineHeightSlider()->value()}},
        };
        EXPECT_EQ(shown.at(c.key).first->text(), c.label);
        EXPECT_EQ(shown.at(c.key).second, c.control);
        // A second QSettings reads the file again. Equality with c.stored shows that displaying a
        // clamped or default value did not write it back.
        QSettings after(w.defaults.fileName(), QSettings::IniFormat);
        EXPECT_EQ(after.value(c.key), c.stored);
    }
    // A stored family missing from the picker still shows as its current text. After entry 0 is
    // picked, the picker holds six entries, as many as it has with the default family.
    Window w;
    w.defaults.setString("fontFamily", "Comic Mono");
    w.open();
    auto* picker = w.view->findChild<EditorSettingsView*>()->fontFamilyPicker();
    EXPECT_EQ(picker->currentText(), "Comic Mono");
    picker->activated(0);
    EXPECT_EQ(picker->count(), 6);
}

// Monokai is set first so that clicking GitHub Light is a real change. No row counts as selected
// before any click.
TEST(ThemeSettings, aRowClickMakesItsThemeCurrentAndThePreviewFollows) {
    Window w;
    w.themes.setTheme(EditorTheme::monokai());
    ThemeSettingsView view(w.themes);
    view.resize(600, 400);
    view.show();
    QListWidget* list = view.list();
    // One row per available theme.
    ASSERT_EQ(list->count(), w.themes.availableThemes().size());
    EXPECT_FALSE(view.selectedTheme());
    EXPECT_EQ(view.preview()->theme().name, "Monokai");

    int light = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "GitHub Light")
            light = i;
    ASSERT_GE(light, 0);
    // A real mouse click at the row's centre, sent to the viewport as a user's click would be,
    // rather than setting the current row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(light)).center());
    EXPECT_EQ(w.themes.currentTheme().name, "GitHub Light");
    EXPECT_EQ(w.themeDefaults.string("selectedTheme"), "GitHub Light");
    EXPECT_EQ(view.preview()->theme().name, "GitHub Light");
    EXPECT_TRUE(list->item(light)->data(Qt::UserRole + 3).toBool());
    // The application palette changes later than the click, so the test waits until it is no
    // longer dark.
    ASSERT_EVENTUALLY(!SystemColors::isDarkAppearance(QApplication::palette()));

    // Moving the selection with the keyboard only previews; Apply makes it current.
    list->setCurrentRow(0);
    EXPECT_EQ(view.preview()->theme().name, w.themes.availableThemes().at(0).name);
    EXPECT_EQ(w.themes.currentTheme().name, "GitHub Light");
    view.applyButton()->click();
    EXPECT_EQ(w.themes.currentTheme().name, w.themes.availableThemes().at(0).name);
    // Import does nothing yet: no picker, no new theme, no change to the list or the folder.
    const int rows = list->count();
    const QStringList names = themeNames(w.themes.availableThemes());
    const QString current = w.themes.currentTheme().name;
    const QStringList folder = QDir(w.dir.path() + "/Themes").entryList(QDir::Files);
    const QWidgetList windows = visibleWindows();
    view.importButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->count(), rows);
    EXPECT_EQ(themeNames(w.themes.availableThemes()), names);
    EXPECT_EQ(w.themes.currentTheme().name, current);
    EXPECT_EQ(QDir(w.dir.path() + "/Themes").entryList(QDir::Files), folder);
    EXPECT_EQ(visibleWindows(), windows);
    // Puts back Monokai, the theme the test began with.
    w.themes.setTheme(EditorTheme::monokai());
}

// A theme's name is outside text: its row's tooltip shows it as written, not as markup.
TEST(ThemeSettings, aThemeNamedLikeMarkupShowsItsNameAsWritten) {
    // The theme file is written before ThemeManager is built, so it is loaded as one of the
    // available themes.
    QTemporaryDir dir(kelvotest::testHome() + "/markup-theme-XXXXXX");
    EditorTheme odd = EditorTheme::monokai();
    odd.name = "<b>x</b><img src=/etc/passwd>";
    ASSERT_TRUE(kelvotest::writeFile(dir.path() + "/Themes/odd.json", odd.toJsonBytes()));
    UserDefaults defaults(dir.path() + "/t.ini");
    ThemeManager themes(defaults, dir.path() + "/Themes");
    ThemeSettingsView view(themes);
    QListWidgetItem* row = nullptr;
    for (int i = 0; i < view.list()->count(); ++i)
        if (view.list()->item(i)->text() == odd.name)
            row = view.list()->item(i);
    ASSERT_NE(row, nullptr);
    // Parsing the tooltip as HTML and taking its plain text gives back the name unchanged only
    // when the name was escaped; tags in it would vanish in the parse.
    QTextDocument shown;
    shown.setHtml(row->toolTip());
    EXPECT_EQ(shown.toPlainText(), odd.name);
}

// A theme names itself: a direction control or a line break in its name cannot reorder or split
// its row, its tooltip or the status bar; the row still stands for the theme of that very name.
TEST(ThemeSettings, aThemeNameIsOnePlainLineInItsRowAndTooltip) {
    QTemporaryDir dir(kelvotest::testHome() + "/rlo-theme-XXXXXX");
    EditorTheme odd = EditorTheme::monokai();
    odd.name = QStringLiteral("Night \u202Eyrotsih\u202C\nOwl\u2066");
    const QString plain = QStringLiteral("Night yrotsih Owl");
    ASSERT_TRUE(kelvotest::writeFile(dir.path() + "/Themes/odd.json", odd.toJsonBytes()));
    UserDefaults defaults(dir.path() + "/t.ini");
    ThemeManager themes(defaults, dir.path() + "/Themes");
    ThemeSettingsView view(themes);
    // The row is found by plain, not by odd.name: the list must show the name as one plain line
    // while the theme keeps its full name.
    int row = -1;
    for (int i = 0; i < view.list()->count(); ++i)
        if (view.list()->item(i)->text() == plain)
            row = i;
    ASSERT_GE(row, 0) << "no row shows the name as one plain line";
    EXPECT_EQ(view.list()->item(row)->toolTip(), plain);
    view.list()->setCurrentRow(row);
    // Emitting itemClicked applies the row. The current theme's name must be the full original, so
    // the row still maps to that exact theme.
    view.list()->itemClicked(view.list()->item(row));
    EXPECT_EQ(themes.currentTheme().name, odd.name);
    themes.setTheme(EditorTheme::monokai());
}

TEST(ThemeSettings, previewLinesAndColours) {
    const EditorTheme t = EditorTheme::monokai();
    // Each preview line is a list of coloured runs; joining a line's run texts gives its line
    // number, spacing and code.
    const auto lines = ThemePreview::lines(t);
    QStringList texts;
    for (const auto& line : lines) {
        QString text;
        for (const auto& run : line)
            text += run.text;
        texts << text;
    }
    EXPECT_EQ(texts,
              QStringList({"1  import SwiftUI", "2  // This is a comment", "3  struct ContentView: View {",
                           "4      var message = \"Hello World\"", "5      let count = 42", "6  }"}));
    // Each check pins the run at a given line and position to one colour of the theme.
    EXPECT_EQ(lines[0][0].colour, t.keywordColor.toQColor());
    EXPECT_EQ(lines[1][0].colour, t.lineNumberColor.toQColor());
    EXPECT_EQ(lines[3][4].colour, t.stringColor.toQColor());
    EXPECT_EQ(lines[4][4].colour, t.numberColor.toQColor());
    EXPECT_EQ(lines[5][0].colour, t.textColor.toQColor());
}

TEST(KeybindingsView, rowsShowTheMenusKeysInNativeText) {
    KeybindingsView view;
    const QList<KeybindingRow*> rows = view.rows();
    // The rows keep a fixed order; the indices below rely on it, and shortcuts are in native text
    // such as "Ctrl+Shift+S".
    ASSERT_EQ(rows.size(), 18);
    EXPECT_EQ(rows[3]->action(), "Save As");
    EXPECT_EQ(rows[3]->shortcut(), "Ctrl+Shift+S");
    EXPECT_EQ(rows[10]->shortcut(), "Ctrl+`");
    EXPECT_EQ(rows[15]->shortcut(), "Ctrl+.");

    kelvotest::TestState t;
    const QList<MenuRow> menu = MenuCommands::table(t.state, {});
    // For each binding tied to a menu title, every menu row with that title must carry the same
    // keys. Bindings with an empty title have no menu entry and are skipped.
    for (const KeybindingsView::Binding& b : KeybindingsView::bindings()) {
        if (b.menuTitle.isEmpty())
            continue;
        for (const MenuRow& row : menu)
            if (row.title == b.menuTitle)
                EXPECT_EQ(row.shortcut, b.keys) << b.action.toStdString();
    }
}

TEST(ExtensionSettings, learnMoreOpensNothing) {
    ExtensionSettingsView view;
    view.show();
    // Collects the label texts afresh on each call, so the page can be compared before and after
    // the click.
    const auto texts = [&view] {
        QStringList list;
        for (QLabel* l : view.findChildren<QLabel*>())
            list << l->text();
        return list;
    };
    EXPECT_TRUE(texts().contains("Extensions"));
    EXPECT_TRUE(texts().contains("Extensions will be available in a future update."));
    EXPECT_EQ(view.learnMoreButton()->text(), "Learn More");

    // No link is opened, no window appears, and the page stays as it was.
    UrlRecorder opened;
    // Routes opens for these schemes to the recorder instead of the desktop. The handlers are
    // removed right after the click, before the recorder, a local, goes away.
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &opened, "open");
    const QWidgetList windows = visibleWindows();
    const QStringList before = texts();
    view.learnMoreButton()->click();
    QCoreApplication::processEvents();
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_EQ(visibleWindows(), windows);
    EXPECT_EQ(texts(), before);
}

// Uses the shared standard defaults and the shared theme manager, the ones the running editor uses
// too, so a theme picked here reaches the main window.
TEST(SettingsWindow, preferencesOpensItAndThemesChangeTheRunningEditor) {
    kelvotest::TestState t;
    SettingsWindow settings(UserDefaults::standard(), ThemeManager::shared());
    MenuServices services;
    // The Preferences… action calls openSettings, which is wired here to present the settings
    // window.
    services.openSettings = [&settings] { settings.present(); };
    MainWindow window(t.state, services);
    window.resize(1200, 800);
    window.show();
    t.untitled("let x = 1\n");
    // The minimap is turned on in the application state, so the test can see whether the stored
    // setting changes it.
    t.state.setShowMinimap(true);
    ThemeManager::shared().setTheme(EditorTheme::monokai());

    QAction* preferences = window.mainMenu()->action("Preferences…");
    ASSERT_NE(preferences, nullptr);
    preferences->trigger();
    ASSERT_TRUE(settings.isVisible());
    SettingsView* view = settings.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->currentIndex(), 0);

    // Index 2 is the Themes tab.
    view->setCurrentIndex(2);
    auto* themes = view->findChild<ThemeSettingsView*>();
    QListWidget* list = themes->list();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "GitHub Light")
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(i)).center());
    EXPECT_EQ(UserDefaults::standard().string("selectedTheme"), "GitHub Light");
    // The workbench's window colour matches GitHub Light's background right after the click,
    // without waiting.
    EXPECT_EQ(window.workbench()->palette().color(QPalette::Window),
              EditorTheme::githubLight().backgroundColor.toQColor());
    ASSERT_EVENTUALLY(!SystemColors::isDarkAppearance(QApplication::palette()));

    // The stored minimap setting does not reach the editor.
    view->setCurrentIndex(1);
    // The checkbox is on by default, so one click stores false, while the application state keeps
    // its own true.
    view->findChild<QCheckBox*>("showMinimap")->click();
    EXPECT_FALSE(UserDefaults::standard().boolean("showMinimap", true));
    EXPECT_TRUE(t.state.showMinimap());

    // Reopening builds the window anew, on General.
    settings.close();
    preferences->trigger();
    EXPECT_NE(settings.view(), nullptr);
    EXPECT_EQ(settings.view()->currentIndex(), 0);
    // Restores Monokai on the shared manager, which outlives this test.
    ThemeManager::shared().setTheme(EditorTheme::monokai());
}

} // namespace

#include "SettingsWindowTest.moc"
