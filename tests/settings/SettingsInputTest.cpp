// How the user reaches and handles the settings window: however the Themes tab comes up,
// nothing is chosen there until the user chooses, so "Apply Theme" changes nothing; the
// mouse wheel over a control without the focus scrolls the page and changes no setting.
#include "Core/Editor/ThemeManager.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Settings/ThemePreview.h"
#include "Views/Settings/ThemeSettingsView.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// view is declared last, so it is destroyed before the theme manager and stores it uses. It is
// created only in open(), after the two stores and the theme folder are set up inside the
// temporary directory.
struct Settings {
    QTemporaryDir dir{kelvotest::testHome() + "/settings-input-XXXXXX"};
    UserDefaults defaults{dir.path() + "/p.ini"};
    UserDefaults themeDefaults{dir.path() + "/t.ini"};
    ThemeManager themes{themeDefaults, dir.path() + "/Themes"};
    std::unique_ptr<SettingsView> view;

    // Focus changes and key clicks need an active window, so open waits for activation. A failed
    // ASSERT here returns only from open, not from the test.
    void open() {
        view = std::make_unique<SettingsView>(defaults, themes);
        view->show();
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    ThemeSettingsView* themesTab() const { return view->findChild<ThemeSettingsView*>(); }
    // Returns -1 when no tab has the title.
    int indexOf(const QString& title) const {
        for (int i = 0; i < view->count(); ++i)
            if (view->tabText(i) == title)
                return i;
        return -1;
    }
    // Clicks the centre of the tab's rectangle, then runs the event loop so the page switch and
    // focus change happen before the caller checks them.
    void clickTab(const QString& title) const {
        QTabBar* bar = view->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(indexOf(title)).center());
        QCoreApplication::processEvents();
    }
    // Settings checkboxes are found by object name, which is the setting key. The click at x 8
    // lands near the box's left edge, and the click also gives the box the focus that the Ctrl+Tab
    // way relies on.
    void clickToggle(const QString& key) const {
        auto* box = view->findChild<QCheckBox*>(key);
        ASSERT_NE(box, nullptr) << key.toStdString();
        ASSERT_TRUE(box->isVisible());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QCoreApplication::processEvents();
    }
};

// Sends one synthetic vertical wheel event to the widget's centre, 120 units per step, where a
// negative step scrolls down. The event goes straight to the widget without any focus handling
// beforehand.
void wheel(QWidget* widget, int steps) {
    const QPoint local = widget->rect().center();
    QWheelEvent event(QPointF(local), QPointF(widget->mapToGlobal(local)), QPoint(), QPoint(0, 120 * steps),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    QCoreApplication::processEvents();
}

} // namespace

// Each way reaches the Themes tab differently, and all must end the same: nothing selected, the
// current theme previewed, and Apply changing nothing.
TEST(ThemesTab, reachedInAnyWayItPreviewsTheCurrentThemeAndApplyChangesNothing) {
    struct Way {
        const char* name;
        std::function<void(Settings&)> reach;
    };
    const Way ways[] = {
        {"click the tab", [](Settings& s) { s.clickTab("Themes"); }},
        {"a General toggle, then the tab",
         [](Settings& s) {
             s.clickToggle("showWelcome");
             s.clickTab("Themes");
         }},
        {"an Editor toggle, then the tab",
         [](Settings& s) {
             s.clickTab("Editor");
             s.clickToggle("wordWrap");
             s.clickTab("Themes");
         }},
        {"Ctrl+Tab from a focused toggle",
         [](Settings& s) {
             s.clickToggle("showWelcome");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
         }},
        {"the wheel over the tab bar",
         [](Settings& s) {
             s.clickToggle("showWelcome");
             // Wheels over the tab bar until Themes is current. When a wheel step does not move
             // the tab, the index is set directly so the loop cannot spin forever.
             while (s.view->currentIndex() != s.indexOf("Themes")) {
                 const int before = s.view->currentIndex();
                 wheel(s.view->tabBar(), -1);
                 if (s.view->currentIndex() == before)
                     s.view->setCurrentIndex(s.indexOf("Themes")); // a style without wheel switching
             }
         }},
        {"the tab, then Tab into the list",
         [](Settings& s) {
             s.clickTab("Themes");
             s.themesTab()->list()->setFocus(Qt::TabFocusReason);
             QCoreApplication::processEvents();
         }},
        {"the tab, then the list focused by the window",
         [](Settings& s) {
             s.clickTab("Themes");
             QWidget* next = s.themesTab()->list();
             // The focus passes through the window first and then reaches the list with the reason
             // used when a window is reactivated.
             s.view->setFocus(Qt::OtherFocusReason);
             next->setFocus(Qt::ActiveWindowFocusReason);
             QCoreApplication::processEvents();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way gets a fresh Settings, so no toggle or theme carries over from an earlier way.
        Settings s;
        // Not the first theme of the list: the list's own first row must not sneak in.
        s.themes.setTheme(EditorTheme::dracula());
        s.open();
        way.reach(s);
        ASSERT_EQ(s.view->currentIndex(), s.indexOf("Themes"));
        ThemeSettingsView* tab = s.themesTab();
        // Reaching the tab selects nothing. The preview still shows the current theme, and Apply
        // keeps Dracula while writing it as selectedTheme in the theme store.
        EXPECT_FALSE(tab->selectedTheme());
        EXPECT_EQ(tab->preview()->theme().name, "Dracula");
        EXPECT_TRUE(tab->list()->selectedItems().isEmpty());

        tab->applyButton()->click();
        EXPECT_EQ(s.themes.currentTheme().name, "Dracula");
        EXPECT_EQ(s.themeDefaults.string("selectedTheme"), "Dracula");
        // Return presses the default button, Apply: the same.
        if (QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(s.themes.currentTheme().name, "Dracula");

        // The user's own choice with the keyboard starts from the current theme and is
        // previewed, then applied.
        QListWidget* list = tab->list();
        list->setFocus(Qt::TabFocusReason);
        // Down from an empty selection picks the row after the current theme. The expected name
        // takes Dracula's index in allThemes and looks one further in availableThemes.
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_TRUE(tab->selectedTheme());
        const int dracula = EditorTheme::allThemes().indexOf(EditorTheme::dracula());
        const QString next = s.themes.availableThemes().at(dracula + 1).name;
        EXPECT_EQ(tab->selectedTheme()->name, next);
        EXPECT_EQ(tab->preview()->theme().name, next);
        // Until Apply is pressed the choice is only previewed.
        EXPECT_EQ(s.themes.currentTheme().name, "Dracula");
        tab->applyButton()->click();
        EXPECT_EQ(s.themes.currentTheme().name, next);
    }
}

// For each listed control, wheel events without focus must scroll the page and leave the value and
// the store untouched. After the control takes focus, one wheel step must change it and write the
// setting.
TEST(SettingsWheel, overAnUnfocusedControlItScrollsThePageAndChangesNoSetting) {
    struct Control {
        const char* tab;
        const char* key;
    };
    const Control controls[] = {
        {"Editor", "fontFamily"}, {"Editor", "fontSize"},       {"Editor", "lineHeight"},
        {"Editor", "tabSize"},    {"General", "autoSaveDelay"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.key);
        Settings s;
        s.open();
        // At 300 pixels high the page is short enough to have a vertical scroll bar, which the
        // check below needs.
        s.view->resize(600, 300); // short enough for the Editor tab to scroll
        s.clickTab(c.tab);
        auto* control = s.view->findChild<QWidget*>(c.key);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        // WheelFocus is StrongFocus plus one wheel bit, and masking out StrongFocus leaves only
        // that bit, which must be unset.
        EXPECT_FALSE(control->focusPolicy() & Qt::WheelFocus & ~Qt::StrongFocus)
            << "the wheel would focus it";
        // A combo box's value is read from currentIndex; the other controls use value.
        const QVariant before =
            control->property(qobject_cast<QComboBox*>(control) ? "currentIndex" : "value");

        // Finds the nearest enclosing scroll area and starts it at the top, so any scrolling at
        // all gives a value above zero.
        QScrollArea* page = nullptr;
        for (QWidget* w = control->parentWidget(); w && !page; w = w->parentWidget())
            page = qobject_cast<QScrollArea*>(w);
        if (page) {
            page->verticalScrollBar()->setValue(0);
            ASSERT_GT(page->verticalScrollBar()->maximum(), 0);
        }
        // The steps add up to three notches down, so the page ends below the top.
        for (int steps : {-1, -1, 1, -2})
            wheel(control, steps);
        EXPECT_FALSE(control->hasFocus());
        EXPECT_EQ(control->property(qobject_cast<QComboBox*>(control) ? "currentIndex" : "value"), before);
        EXPECT_FALSE(s.defaults.contains(QString::fromLatin1(c.key)));
        if (page)
            EXPECT_GT(page->verticalScrollBar()->value(), 0) << "the page did not scroll";

        // With the focus, the wheel is the control's.
        control->setFocus(Qt::TabFocusReason);
        // With focus, the combo box moves down one row and the other controls step up, which
        // changes the value and writes the setting.
        wheel(control, qobject_cast<QComboBox*>(control) ? -1 : 1);
        EXPECT_NE(control->property(qobject_cast<QComboBox*>(control) ? "currentIndex" : "value"), before);
        EXPECT_TRUE(s.defaults.contains(QString::fromLatin1(c.key)));
    }
}
