// Every built-in theme leaves the workbench's labels, buttons, check boxes, symbols, filled
// controls, badges and field hints readable: the contrast of what is actually painted (text or symbol against
// what lies behind it) is read from a picture of the real window, never from a palette.
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/EditorTheme.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Core/Editor/ThemeManager.h"
#include "Eventually.h"
#include "Features/SourceControl/SourceControlRules.h"
#include "PaintedContrast.h"
#include "Style/Contrast.h"
#include "Style/Fonts.h"
#include "Style/ProminentButton.h"
#include "Style/SystemColors.h"
#include "TestState.h"
#include "Views/EditorArea/EditorArea.h"
#include "Views/EditorArea/WelcomeView.h"
#include "Views/MainWindow.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Settings/ThemeSettingsView.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/SourceControl/CloneDialog.h"
#include "Views/SourceControl/DiffViewer.h"
#include "Views/SourceControl/PanelStyle.h"
#include "Views/SourceControl/TabStripButton.h"
#include "Views/WorkbenchView.h"
#include "scm/ScmFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

using kelvotest::Repo;
using kelvotest::TestState;

namespace {

using painted::Reading;

double contrast(const QColor& a, const QColor& b) {
    return Contrast::ratio(a, b);
}

struct Area {
    QString what;
    QWidget* widget;
    QRect part; // in the widget; empty: all of it
    double needed;
};

} // namespace

TEST(ThemeContrast, everyBuiltInThemeKeepsLabelsAndSymbolsReadable) {
    TestState t;
    MainWindow window(t.state, {});
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    t.state.openFile(t.file("notes.py", "print(1)\n"));
    t.untitled("second");
    t.state.setShowBottomPanel(true);
    QCoreApplication::processEvents();

    constexpr double text = 4.5;   // text
    constexpr double symbol = 3.0; // symbols and other graphics
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    for (const EditorTheme& theme : EditorTheme::allThemes()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemeManager::shared().setTheme(theme);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return SystemColors::isDarkAppearance(QApplication::palette()) == theme.isDark; }));
        QCoreApplication::processEvents();

        QList<Area> areas;
        const auto add = [&](const QString& what, QWidget* widget, double needed, QRect part = {}) {
            ASSERT_NE(widget, nullptr) << what.toStdString();
            areas.append({what, widget, part, needed});
        };
        for (const char* title : {"Terminal", "Output", "Problems"}) {
            auto* tab = window.findChild<QToolButton*>(QStringLiteral("bottomTab_") + QLatin1String(title));
            add(QStringLiteral("bottom tab %1").arg(QLatin1String(title)), tab, text,
                tab ? QRect(tab->iconSize().width() + 16, 0, tab->width() - tab->iconSize().width() - 16,
                            tab->height())
                    : QRect());
            add(QStringLiteral("bottom tab symbol %1").arg(QLatin1String(title)), tab, symbol,
                tab ? QRect(8, 0, tab->iconSize().width() + 8, tab->height()) : QRect());
        }
        for (const char* title : {"Explorer", "Search", "Source Control", "Extensions"})
            add(QStringLiteral("sidebar tab %1").arg(QLatin1String(title)),
                window.findChild<QToolButton*>(QStringLiteral("sidebarTab_") + QLatin1String(title)), symbol);
        for (const char* name : {"languageMenu", "encodingMenu", "lineEndingMenu", "positionItem",
                                 "statisticsMenu", "indentationMenu", "themeMenu"})
            add(QStringLiteral("status bar %1").arg(QLatin1String(name)),
                window.findChild<QWidget*>(QLatin1String(name)), text);
        for (const char* name :
             {"newFile", "open", "save", "toggleSidebar", "toggleMinimap", "formatMenu", "settings"})
            add(QStringLiteral("toolbar %1").arg(QLatin1String(name)),
                window.findChild<QWidget*>(QLatin1String(name)), symbol);
        const QList<QWidget*> tabs = window.findChildren<QWidget*>(QStringLiteral("tab"));
        ASSERT_EQ(tabs.size(), 2);
        for (QWidget* tab : tabs)
            add(QStringLiteral("tab %1").arg(tab->property("selected").toBool() ? "selected" : "other"), tab,
                text, QRect(40, 0, 60, tab->height()));

        const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const Area& area : areas) {
            if (!area.widget->isVisible())
                continue;
            const QRect part = area.part.isEmpty() ? area.widget->rect() : area.part;
            const QRect inWindow(area.widget->mapTo(&window, part.topLeft()), part.size());
            const Reading ink = painted::read(shot, inWindow);
            EXPECT_GE(ink.ratio, area.needed) << area.what.toStdString() << ": " << ink.describe();
        }
        // A file's status letter (the Explorer's and the Changes list's) on the sidebar's
        // background.
        QWidget* files = window.findChild<QWidget*>(QStringLiteral("fileTreeView"));
        ASSERT_NE(files, nullptr);
        const QColor sidebar = painted::read(shot, painted::inWindow(files, files->rect())).background;
        for (const GitFileChange change :
             {GitFileChange::modified, GitFileChange::added, GitFileChange::deleted, GitFileChange::renamed,
              GitFileChange::untracked, GitFileChange::conflicted}) {
            const SourceControlRules::StatusMark mark = SourceControlRules::changeMark(change);
            const QColor ink = SystemColors::markColor(mark.color, theme.isDark);
            EXPECT_GE(contrast(ink, sidebar), symbol)
                << "mark " << mark.letter.toStdString() << ": " << ink.name().toStdString() << " on "
                << sidebar.name().toStdString();
        }
    }
    ThemeManager::shared().setTheme(saved);
}

namespace {

QString describe(const QWidget* w) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QLatin1String(w->metaObject()->className()), w->objectName(), text.left(40));
}

constexpr double textContrast = 4.5;
constexpr double symbolContrast = 3.0;
// A disabled control's text is dimmed on purpose (the toolkit's disabled look, which the
// contrast rules for text leave out), but it still shows.
constexpr double disabledTextContrast = 1.5;

// An enabled button's label reads on its face, its symbol stands out from it; a prominent
// button's symbol is in its label's colour and reads as well as the label.
void expectButtonReadable(const QImage& shot, QAbstractButton* button, const QString& where) {
    const painted::ButtonReading r = painted::readButton(shot, button);
    const std::string what = where.toStdString() + ": " + describe(button).toStdString();
    const bool enabled = button->isEnabled();
    if (!button->text().isEmpty())
        EXPECT_GE(r.label.ratio, enabled ? textContrast : disabledTextContrast)
            << what << " label " << r.label.describe();
    if (!r.symbol)
        return;
    if (ProminentButton::isProminent(button) && enabled) {
        EXPECT_GE(r.symbol->ratio, textContrast) << what << " symbol " << r.symbol->describe();
        EXPECT_LE(contrast(r.symbol->ink, r.label.ink), 1.05)
            << what << " symbol " << r.symbol->describe() << ", label " << r.label.describe();
    } else {
        EXPECT_GE(r.symbol->ratio, enabled ? symbolContrast : 1.5)
            << what << " symbol " << r.symbol->describe();
    }
}

// Every label, button, check box and radio button under `root` that shows on screen: its
// text's painted pixels against the background they are painted on, and a symbol's
// likewise. Borders are left out: each is read inside the widget's contents.
void expectReadable(QWidget* root, const QString& where, bool holdsText = true) {
    QWidget* window = root->window();
    const QImage shot = painted::shotOf(window);
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    int checked = 0;
    for (QWidget* w : std::as_const(widgets)) {
        if (!w->isVisible() || w->width() < 2 || w->height() < 2)
            continue;
        const QRect visible = w->visibleRegion().boundingRect();
        if (visible.isEmpty())
            continue;
        const std::string what = where.toStdString() + ": " + describe(w).toStdString();
        auto* label = qobject_cast<QLabel*>(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (label && (!label->pixmap().isNull() || !label->text().trimmed().isEmpty())) {
            const bool symbol = !label->pixmap().isNull();
            const Reading r =
                painted::read(shot, painted::inWindow(label, label->contentsRect().intersected(visible)));
            EXPECT_GE(r.ratio, symbol ? symbolContrast : textContrast) << what << " " << r.describe();
        } else if ((qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) &&
                   !button->text().isEmpty()) {
            if (visible != w->rect())
                continue;
            const Reading r = painted::readCheckText(shot, button);
            EXPECT_GE(r.ratio, w->isEnabled() ? textContrast : disabledTextContrast)
                << what << " " << r.describe();
        } else if (qobject_cast<QPushButton*>(w) ||
                   (qobject_cast<QToolButton*>(w) && static_cast<QToolButton*>(w)->autoRaise() &&
                    !button->text().isEmpty() &&
                    static_cast<QToolButton*>(w)->toolButtonStyle() != Qt::ToolButtonIconOnly &&
                    w->styleSheet().isEmpty())) {
            if (visible != w->rect() || (button->text().isEmpty() && button->icon().isNull()))
                continue;
            expectButtonReadable(shot, button, where);
        } else {
            continue;
        }
        ++checked;
    }
    if (holdsText)
        EXPECT_GT(checked, 0) << where.toStdString() << ": nothing with text found";
}

const QList<EditorTheme> fromDarkToLightAndBack() {
    return EditorTheme::allThemes();
}

void switchTo(const EditorTheme& theme) {
    ThemeManager::shared().setTheme(theme);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return SystemColors::isDarkAppearance(QApplication::palette()) == theme.isDark; }));
    QCoreApplication::processEvents();
}

} // namespace

// Views built in one appearance stay readable after every switch of theme: each sidebar
// panel, each bottom tab, the welcome page and the lesson panel, built under Monokai and
// then looked at under each of the six themes.
TEST(ThemeContrast, viewsBuiltInOneThemeStayReadableInEveryOther) {
    TestState t;
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    switchTo(EditorTheme::monokai());
    MainWindow window(t.state, {});
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A recent file for the welcome page's list, then no document: the welcome page.
    t.state.openFile(t.file("notes.py", "print(1)\n"));
    t.state.closeAllTabs();
    t.state.setShowBottomPanel(true);
    WorkbenchView& workbench = *window.workbench();
    auto* sidebar = qobject_cast<SidebarView*>(workbench.sidebar());
    ASSERT_NE(sidebar, nullptr);
    // The page on screen, not one retired earlier and not yet gone.
    const auto welcome = [&]() -> QWidget* {
        for (QWidget* page : window.findChildren<QWidget*>(QStringLiteral("welcome")))
            if (page->isVisible())
                return page;
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcome() != nullptr; }));

    const QList<BottomPanelTab> bottomTabs = {BottomPanelTab::terminal, BottomPanelTab::output,
                                              BottomPanelTab::problems, BottomPanelTab::output};
    for (int i = 0; i < SidebarTabs::allCases().size(); ++i) {
        const SidebarTab tab = SidebarTabs::allCases().at(i);
        switchTo(EditorTheme::monokai());
        sidebar->setSelectedTab(tab);
        t.state.setBottomPanelTab(bottomTabs.at(i));
        QCoreApplication::processEvents();
        for (const EditorTheme& theme : fromDarkToLightAndBack()) {
            switchTo(theme);
            const QString where = SidebarTabs::title(tab) + QStringLiteral(" / ") + theme.name;
            expectReadable(workbench.sidebar(), QStringLiteral("sidebar ") + where);
            // The output and the terminal show their text in text views of the theme's colours.
            expectReadable(workbench.bottomPanel(), QStringLiteral("bottom panel ") + where,
                           bottomTabs.at(i) == BottomPanelTab::problems);
            expectReadable(welcome(), QStringLiteral("welcome ") + where);
        }
    }

    // The lesson panel, with a key to set and the texts below it.
    switchTo(EditorTheme::monokai());
    LessonInfo lesson;
    lesson.slug = QStringLiteral("intro");
    lesson.title = QStringLiteral("Introduction");
    lesson.regionStart = 1;
    lesson.regionEnd = 2;
    lesson.requiredEnv = {QStringLiteral("KELVO_TEST_UNSET_KEY")};
    t.state.openSnippet(QStringLiteral("print(1)"), Language::python, lesson);
    QCoreApplication::processEvents();
    ASSERT_NE(workbench.lessonPanel(), nullptr);
    for (const EditorTheme& theme : fromDarkToLightAndBack()) {
        switchTo(theme);
        expectReadable(workbench.lessonPanel(), QStringLiteral("lesson panel ") + theme.name);
    }
    switchTo(saved);
}

// Each tab of the settings window, opened in one theme and looked at in every other.
TEST(ThemeContrast, everySettingsTabStaysReadableInEveryTheme) {
    TestState t;
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    SettingsWindow settings(t.defaults, ThemeManager::shared());
    for (const EditorTheme& start : {EditorTheme::monokai(), EditorTheme::githubLight()}) {
        switchTo(start);
        settings.present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
        SettingsView* view = settings.view();
        ASSERT_NE(view, nullptr);
        for (int i = 0; i < view->count(); ++i) {
            view->setCurrentIndex(i);
            for (const EditorTheme& theme : fromDarkToLightAndBack()) {
                switchTo(theme);
                expectReadable(view->currentWidget(), view->tabText(i) + QStringLiteral(" / ") + theme.name);
            }
            switchTo(start);
        }
        settings.close();
    }
    switchTo(saved);
}

// Unchecked check boxes and radio buttons and the borders of fields stand out 3:1 from the
// fill inside them and from the window round them, in the dark and the light appearance,
// on the window and on the sidebar's background.
TEST(ThemeContrast, controlOutlinesStandOutInBothAppearances) {
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    for (const EditorTheme& theme : {EditorTheme::monokai(), EditorTheme::githubLight()}) {
        switchTo(theme);
        for (const QPalette::ColorRole behind : {QPalette::Window, QPalette::Base}) {
            SCOPED_TRACE(theme.name.toStdString() + (behind == QPalette::Base ? " on base" : " on window"));
            QWidget host;
            host.setAutoFillBackground(true);
            host.setBackgroundRole(behind);
            auto* layout = new QVBoxLayout(&host);
            auto* check = new QCheckBox(QStringLiteral("Amend last"), &host);
            auto* radio = new QRadioButton(QStringLiteral("Merge"), &host);
            auto* field = new QLineEdit(&host);
            auto* spin = new QSpinBox(&host);
            auto* text = new QPlainTextEdit(&host);
            for (QWidget* w :
                 {static_cast<QWidget*>(check), static_cast<QWidget*>(radio), static_cast<QWidget*>(field),
                  static_cast<QWidget*>(spin), static_cast<QWidget*>(text)}) {
                w->setFocusPolicy(Qt::NoFocus); // the resting look, without a focus ring
                layout->addWidget(w);
            }
            host.resize(300, 300);
            host.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
            const QImage shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QColor around = host.palette().color(behind);

            // The indicators: the pixel that stands out most from the fill is the outline.
            for (QAbstractButton* button :
                 {static_cast<QAbstractButton*>(check), static_cast<QAbstractButton*>(radio)}) {
                QStyleOptionButton option;
                option.initFrom(button);
                const QRect indicator = button->style()->subElementRect(qobject_cast<QCheckBox*>(button)
                                                                            ? QStyle::SE_CheckBoxIndicator
                                                                            : QStyle::SE_RadioButtonIndicator,
                                                                        &option, button);
                const QRect inHost(button->mapTo(&host, indicator.topLeft()), indicator.size());
                const QColor fill = shot.pixelColor(inHost.center());
                const QColor ink = [&] {
                    QColor best = fill;
                    for (int y = inHost.top(); y <= inHost.bottom(); ++y)
                        for (int x = inHost.left(); x <= inHost.right(); ++x)
                            if (contrast(shot.pixelColor(x, y), fill) > contrast(best, fill))
                                best = shot.pixelColor(x, y);
                    return best;
                }();
                EXPECT_GE(contrast(ink, fill), 3.0)
                    << button->text().toStdString() << ": " << ink.name().toStdString() << " in "
                    << fill.name().toStdString();
                EXPECT_GE(contrast(ink, around), 3.0)
                    << button->text().toStdString() << ": " << ink.name().toStdString() << " on "
                    << around.name().toStdString();
            }
            // The fields: the middle of the left border.
            for (QWidget* w :
                 {static_cast<QWidget*>(field), static_cast<QWidget*>(spin), static_cast<QWidget*>(text)}) {
                const QPoint edge = w->mapTo(&host, QPoint(0, w->height() / 2));
                const QColor border = shot.pixelColor(edge);
                const QColor fill = shot.pixelColor(edge + QPoint(4, 0));
                EXPECT_GE(contrast(border, fill), 3.0)
                    << w->metaObject()->className() << ": " << border.name().toStdString() << " in "
                    << fill.name().toStdString();
                EXPECT_GE(contrast(border, around), 3.0)
                    << w->metaObject()->className() << ": " << border.name().toStdString() << " on "
                    << around.name().toStdString();
            }
        }
    }
    switchTo(saved);
}

// A field with the keyboard keeps a frame: the multi-line field's border takes the accent, as
// a one-line field's does, instead of going away.
TEST(ThemeContrast, aFieldWithTheKeyboardKeepsItsFrame) {
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    for (const EditorTheme& theme : {EditorTheme::monokai(), EditorTheme::githubLight()}) {
        switchTo(theme);
        SCOPED_TRACE(theme.name.toStdString());
        QWidget host;
        host.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&host);
        auto* text = new QPlainTextEdit(&host);
        layout->addWidget(text);
        host.resize(300, 200);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QApplication::setActiveWindow(&host);
        text->setFocus(Qt::OtherFocusReason);
        ASSERT_EVENTUALLY(text->hasFocus());
        const QImage shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint edge = text->mapTo(&host, QPoint(0, text->height() / 2));
        const QColor border = shot.pixelColor(edge);
        const QColor fill = shot.pixelColor(edge + QPoint(4, 0));
        EXPECT_GE(contrast(border, fill), 1.5)
            << border.name().toStdString() << " in " << fill.name().toStdString();
    }
    switchTo(saved);
}

namespace {

// The prominent buttons on screen (a panel holds both its empty state's and its tabs'
// buttons, one of them hidden).
QList<QAbstractButton*> prominentButtons(const QList<QWidget*>& roots) {
    QList<QAbstractButton*> found;
    for (QWidget* root : roots)
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
            if (ProminentButton::isProminent(button) && button->isVisibleTo(root))
                found.append(button);
    return found;
}

} // namespace

// Every prominent button, built under Monokai and read after each live switch of theme:
// label and symbol read 4.5:1 on the button's own face, in one colour. A white label on the
// accent lightened to a pale gradient (1.9 to 2.3:1), or a symbol in the window's text colour
// beside it, fails.
TEST(ThemeContrast, prominentButtonsReadOnTheirOwnFaceInEveryTheme) {
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    switchTo(EditorTheme::monokai());
    Repo repo("prominent");
    repo.write("a.txt", "1\n");
    repo.commitAll("first");
    repo.write("a.txt", "2\n");
    repo.git({"add", "a.txt"});
    scm::Panel withChanges(repo.path());
    scm::Panel empty; // no repository: Clone Repository…
    ChangesTab* changes = withChanges.changes();
    ASSERT_NE(changes, nullptr);
    changes->findChild<CommitMessageEdit*>(QStringLiteral("commitMessage"))
        ->setPlainText(QStringLiteral("Message"));
    ASSERT_TRUE(QTest::qWaitFor([changes] { return changes->commitButton()->isEnabled(); }));

    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* welcome = new WelcomeView(empty.t.state, &host);
    auto* themes = new ThemeSettingsView(ThemeManager::shared(), &host);
    bool presented = true;
    auto* clone = new CloneDialog({[&] { return presented; }, [&](bool on) { presented = on; }},
                                  empty.t.state.git(), &host);
    const QString clones = kelvotest::newFolder(QStringLiteral("clones"));
    CloneDialog::setFolderPicker([clones](QWidget*) { return std::optional<QString>(clones); });
    clone->chooseButton()->click();
    CloneDialog::setFolderPicker({});
    clone->urlField()->setText(QStringLiteral("https://example.com/project.git"));
    for (QWidget* w :
         {static_cast<QWidget*>(welcome), static_cast<QWidget*>(themes), static_cast<QWidget*>(clone)})
        layout->addWidget(w);
    host.resize(1700, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    const QList<QAbstractButton*> buttons =
        prominentButtons({&host, withChanges.view.get(), empty.view.get()});
    QStringList names;
    for (QAbstractButton* button : buttons)
        names.append(button->objectName().isEmpty() ? button->text() : button->objectName());
    for (const char* expected : {"welcomeNewFile", "welcomeOpenFile", "cloneRepository", "commitButton",
                                 "cloneStart", "Apply Theme"})
        EXPECT_TRUE(names.contains(QLatin1String(expected)))
            << expected << " is not prominent: " << names.join(", ").toStdString();

    for (QAbstractButton* button : buttons)
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible(); }))
            << button->text().toStdString();
    for (const EditorTheme& theme : fromDarkToLightAndBack()) {
        switchTo(theme);
        for (QAbstractButton* button : buttons) {
            SCOPED_TRACE(theme.name.toStdString() + " " + describe(button).toStdString());
            ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
            ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
            const painted::ButtonReading r = painted::readButton(painted::shotOf(button->window()), button);
            EXPECT_GE(r.label.ratio, textContrast) << "label " << r.label.describe();
            if (!button->icon().isNull()) {
                ASSERT_TRUE(r.symbol.has_value());
                EXPECT_GE(r.symbol->ratio, textContrast) << "symbol " << r.symbol->describe();
                EXPECT_LE(contrast(r.symbol->ink, r.label.ink), 1.05)
                    << "symbol " << r.symbol->describe() << ", label " << r.label.describe();
            }
            // Held down, the face darkens and the label reads still better.
            button->setDown(true);
            const painted::ButtonReading down =
                painted::readButton(painted::shotOf(button->window()), button);
            button->setDown(false);
            EXPECT_NE(down.face, r.face);
            EXPECT_GE(down.label.ratio, textContrast) << "pressed label " << down.label.describe();
        }
    }
    switchTo(saved);
}

// The chosen segment of a picker (the diff viewer's Unified / Side by Side) is filled with
// the accent like a prominent button, and its label reads on it in every theme.
TEST(ThemeContrast, chosenSegmentsReadOnTheAccentInEveryTheme) {
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    switchTo(EditorTheme::monokai());
    DiffViewer viewer;
    viewer.resize(600, 300);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QList<QToolButton*> chosen;
    for (QToolButton* button : viewer.findChildren<QToolButton*>())
        if (button->isCheckable() && button->isChecked() && button->isVisible())
            chosen.append(button);
    ASSERT_FALSE(chosen.isEmpty());
    for (const EditorTheme& theme : fromDarkToLightAndBack()) {
        switchTo(theme);
        const QImage shot = painted::shotOf(&viewer);
        for (QToolButton* button : chosen) {
            const Reading r =
                painted::read(shot, painted::inWindow(button, button->rect().adjusted(3, 3, -3, -3)));
            EXPECT_GE(r.ratio, textContrast)
                << theme.name.toStdString() << " " << describe(button).toStdString() << " " << r.describe();
        }
    }
    switchTo(saved);
}

// A disabled prominent button looks like any disabled button of the theme shown now, not of
// the one it was built in: the Commit button of a clean repository, built under GitHub Light,
// against a disabled button made after each switch.
TEST(ThemeContrast, disabledProminentButtonsFollowTheThemeLive) {
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    Repo repo("disabled");
    repo.write("a.txt", "1\n");
    repo.commitAll("first");
    for (const EditorTheme& start : {EditorTheme::githubLight(), EditorTheme::monokai()}) {
        switchTo(start);
        scm::Panel panel(repo.path());
        ChangesTab* changes = panel.changes();
        ASSERT_NE(changes, nullptr);
        QPushButton* commit = changes->commitButton();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.view.get()));
        ASSERT_FALSE(commit->isEnabled());
        for (const EditorTheme& theme : fromDarkToLightAndBack()) {
            switchTo(theme);
            SCOPED_TRACE("built in " + start.name.toStdString() + ", shown in " + theme.name.toStdString());
            QWidget fresh;
            auto* layout = new QVBoxLayout(&fresh);
            auto* reference = new SmallButton(commit->text(), &fresh);
            reference->setIcon(commit->icon());
            reference->setEnabled(false);
            layout->addWidget(reference);
            fresh.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
            const painted::ButtonReading expected = painted::readButton(painted::shotOf(&fresh), reference);
            const painted::ButtonReading shown =
                painted::readButton(painted::shotOf(commit->window()), commit);
            EXPECT_EQ(shown.face.name().toStdString(), expected.face.name().toStdString());
            EXPECT_LE(contrast(shown.label.ink, expected.label.ink), 1.05)
                << "shown " << shown.label.describe() << ", expected " << expected.label.describe();
            EXPECT_GE(shown.label.ratio, disabledTextContrast) << shown.label.describe();
        }
    }
    switchTo(saved);
}

// The conflict bar's orange wash, built in the light appearance, is the dark appearance's
// orange after a switch to a dark theme, and the light one's again after a switch back.
TEST(ThemeContrast, conflictBarWashFollowsTheTheme) {
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    Repo repo("conflict");
    repo.write("a.txt", "1\n");
    repo.commitAll("first");
    repo.git({"checkout", "-q", "-b", "other"});
    repo.write("a.txt", "2\n");
    repo.commitAll("other");
    repo.git({"checkout", "-q", "main"});
    repo.write("a.txt", "3\n");
    repo.commitAll("main");
    repo.git({"merge", "-q", "other"}, 1);

    switchTo(EditorTheme::githubLight());
    scm::Panel panel(repo.path());
    ChangesTab* changes = panel.changes();
    ASSERT_NE(changes, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([changes] { return changes->conflictBar()->isVisible(); }));
    const auto wash = [](int r, int g, int b) {
        QColor c(r, g, b);
        c.setAlphaF(0.08f);
        return c;
    };
    switchTo(EditorTheme::monokai());
    EXPECT_EQ(changes->conflictBar()->palette().color(QPalette::Window), wash(255, 159, 10));
    switchTo(EditorTheme::githubLight());
    EXPECT_EQ(changes->conflictBar()->palette().color(QPalette::Window), wash(255, 149, 0));
    switchTo(saved);
}

// The clone sheet's refusal (red on a red wash) and its success line (green) read 4.5:1 as
// painted, in every theme they are shown in.
TEST(ThemeContrast, cloneSheetMessagesReadInEveryTheme) {
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    switchTo(EditorTheme::monokai());
    TestState t;
    const QString parent = kelvotest::newFolder(QStringLiteral("messages"));
    QDir().mkpath(parent + QStringLiteral("/full/x"));
    bool presented = true;
    CloneDialog dialog({[&] { return presented; }, [&](bool on) { presented = on; }}, t.state.git());
    CloneDialog::setFolderPicker([parent](QWidget*) { return std::optional<QString>(parent); });
    dialog.chooseButton()->click();
    CloneDialog::setFolderPicker({});
    dialog.urlField()->setText(QStringLiteral("https://example.com/project.git"));
    dialog.nameField()->setText(QStringLiteral("full"));
    dialog.resize(520, 400);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.cloneButton()->click(); // refused: the folder is not empty
    ASSERT_TRUE(dialog.errorLabel()->isVisible());
    dialog.successLabel()->show(); // its look, without a clone
    for (const EditorTheme& theme : fromDarkToLightAndBack()) {
        switchTo(theme);
        const QImage shot = painted::shotOf(&dialog);
        for (QLabel* label : {dialog.errorLabel(), dialog.successLabel()}) {
            const Reading r =
                painted::read(shot, painted::inWindow(label, label->contentsRect().adjusted(4, 4, -4, -4)));
            EXPECT_GE(r.ratio, textContrast)
                << theme.name.toStdString() << " " << describe(label).toStdString() << " " << r.describe();
        }
    }
    switchTo(saved);
}

namespace {

// The hint of each empty field on screen below `root`, as painted, against the field's face.
// The fields lose the keyboard first, so no caret is read for the hint.
void expectHintsReadable(QWidget* root, const QString& where, int* found) {
    QList<QLineEdit*> fields;
    for (QLineEdit* field : root->findChildren<QLineEdit*>())
        if (field->isVisible() && field->text().isEmpty() && !field->placeholderText().isEmpty())
            fields.append(field);
    for (QLineEdit* field : fields)
        field->clearFocus();
    QCoreApplication::processEvents();
    const QImage shot = painted::shotOf(root->window());
    for (QLineEdit* field : fields) {
        const QRect box = painted::inWindow(field, field->rect().adjusted(3, 3, -3, -3));
        const Reading r = painted::read(shot, box);
        EXPECT_GE(r.ratio, textContrast) << where.toStdString() << ": hint \""
                                         << field->placeholderText().toStdString() << "\" " << r.describe();
        ++*found;
    }
}

} // namespace

// What is painted on a filled control, a badge or a field's hint reads 4.5:1 in every theme, as
// painted: the toolbar's Run button (white on green) and its Quick Open field with its keys
// badge, the hints of the find, replace, quick open, go to line and project search fields and
// of the commit message, and the editor's fold placeholder in the colour it is drawn in.
TEST(ThemeContrast, filledControlsBadgesAndHintsReadInEveryTheme) {
    const EditorTheme saved = ThemeManager::shared().currentTheme();
    switchTo(EditorTheme::monokai());
    TestState t;
    MainWindow window(t.state, {});
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    t.state.openFile(t.file("script.js", "let a = 1;\n"));
    t.state.openFile(t.file("notes.txt", "notes\n"));
    t.state.openFile(t.file("notes.py", "print(1)\n"));
    QCoreApplication::processEvents();
    auto* run = window.findChild<QWidget*>(QStringLiteral("run"));
    auto* quickOpen = window.findChild<QAbstractButton*>(QStringLiteral("quickOpen"));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(quickOpen, nullptr);
    ASSERT_TRUE(run->isVisible());
    auto* sidebar = qobject_cast<SidebarView*>(window.workbench()->sidebar());
    ASSERT_NE(sidebar, nullptr);

    Repo repo("hints");
    repo.write("a.txt", "1\n");
    repo.commitAll("first");
    repo.write("a.txt", "2\n");
    scm::Panel panel(repo.path());
    ChangesTab* changes = panel.changes();
    ASSERT_NE(changes, nullptr);
    auto* message = changes->findChild<CommitMessageEdit*>(QStringLiteral("commitMessage"));
    ASSERT_NE(message, nullptr);
    message->clear();

    for (const EditorTheme& theme : fromDarkToLightAndBack()) {
        switchTo(theme);
        SCOPED_TRACE(theme.name.toStdString());
        const QImage shot = painted::shotOf(&window);

        // Run: its play symbol and its label on the button's own green.
        const QColor green = painted::read(shot, painted::inWindow(run, run->rect())).background;
        const Reading play =
            painted::read(shot, painted::inWindow(run, QRect(10, 0, 12, run->height())), green);
        const Reading label = painted::read(
            shot, painted::inWindow(run, QRect(26, 0, run->width() - 26, run->height())), green);
        EXPECT_GE(play.ratio, textContrast) << "Run symbol " << play.describe();
        EXPECT_GE(label.ratio, textContrast) << "Run label " << label.describe();

        // Quick Open: its hint on the field's face, its keys on their badge.
        const QString keys = quickOpen->property("badge").toString();
        ASSERT_FALSE(keys.isEmpty());
        const int keysWidth = QFontMetrics(Fonts::system(10, QFont::Medium)).horizontalAdvance(keys);
        const QRect badge(quickOpen->width() - 12 - keysWidth - 8, (quickOpen->height() - 16) / 2,
                          keysWidth + 8, 16);
        const Reading hint = painted::read(
            shot, painted::inWindow(quickOpen, QRect(10, 4, badge.left() - 14, quickOpen->height() - 8)));
        const Reading badgeText =
            painted::read(shot, painted::inWindow(quickOpen, badge.adjusted(2, 2, -2, -2)));
        EXPECT_GE(hint.ratio, textContrast) << "Quick Open hint " << hint.describe();
        EXPECT_GE(badgeText.ratio, textContrast) << "Quick Open keys " << badgeText.describe();

        // The toolbar's toggles that are on: their symbols on the accent's tint.
        int toggles = 0;
        for (const char* name : {"toggleSidebar", "toggleMinimap", "toggleBottomPanel"}) {
            auto* toggle = window.findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(toggle, nullptr) << name;
            if (!toggle->property("active").toBool())
                continue;
            const Reading on =
                painted::read(shot, painted::inWindow(toggle, toggle->rect().adjusted(3, 3, -3, -3)));
            EXPECT_GE(on.ratio, textContrast) << name << " on " << on.describe();
            ++toggles;
        }
        EXPECT_GE(toggles, 1);

        // The tab bar's new-tab button: its plus on its square.
        auto* newTab = window.findChild<QWidget*>(QStringLiteral("newTab"));
        ASSERT_NE(newTab, nullptr);
        const Reading plus = painted::read(shot, painted::inWindow(newTab, QRect(12, 4, 20, 20)));
        EXPECT_GE(plus.ratio, textContrast) << "new tab " << plus.describe();

        // Each tab's language badge: its symbol on the badge's tint (a Python, a JavaScript and
        // a plain text file, in colours from blue to yellow and grey).
        const QList<QWidget*> tabs = window.findChildren<QWidget*>(QStringLiteral("tab"));
        ASSERT_EQ(tabs.size(), 3);
        for (QWidget* tab : tabs) {
            const QRect badgeBox(12, (tab->height() - 20) / 2, 20, 20);
            const QColor tint = shot.pixelColor(painted::inWindow(tab, badgeBox).topLeft() + QPoint(10, 1));
            const Reading symbol =
                painted::read(shot, painted::inWindow(tab, badgeBox.adjusted(4, 4, -4, -4)), tint);
            EXPECT_GE(symbol.ratio, textContrast)
                << "tab badge " << tab->property("selected").toBool() << " " << symbol.describe();
        }

        // The hints of the fields, each shown in its place.
        int hints = 0;
        t.state.setShowSearch(true);
        t.state.setSearchMode(SearchMode::replace);
        QCoreApplication::processEvents();
        expectHintsReadable(window.workbench(), QStringLiteral("find and replace"), &hints);
        t.state.setShowSearch(false);
        t.state.setShowQuickOpen(true);
        QCoreApplication::processEvents();
        expectHintsReadable(window.workbench(), QStringLiteral("quick open"), &hints);
        t.state.setShowQuickOpen(false);
        t.state.setShowGoToLine(true);
        QCoreApplication::processEvents();
        expectHintsReadable(window.workbench(), QStringLiteral("go to line"), &hints);
        t.state.setShowGoToLine(false);
        sidebar->setSelectedTab(SidebarTab::search);
        QCoreApplication::processEvents();
        expectHintsReadable(window.workbench()->sidebar(), QStringLiteral("project search"), &hints);
        sidebar->setSelectedTab(SidebarTab::files);
        EXPECT_GE(hints, 5);

        // The commit message's hint, painted in the field's text area.
        message->clearFocus();
        QCoreApplication::processEvents();
        const Reading commit =
            painted::read(painted::shotOf(message->window()),
                          painted::inWindow(message->viewport(), message->viewport()->rect()));
        EXPECT_GE(commit.ratio, textContrast) << "commit message hint " << commit.describe();

        // The Source Control panel's tab strip: the chosen tab's symbol and title on its
        // tint, and each count on its badge.
        const QImage panelShot = painted::shotOf(panel.view->window());
        int strips = 0;
        for (TabStripButton* strip : panel.view->findChildren<TabStripButton*>()) {
            if (!strip->isVisible())
                continue;
            const QString name = strip->text().toStdString().empty() ? QString() : strip->text();
            if (strip->isSelected()) {
                const Reading chosen =
                    painted::read(panelShot, painted::inWindow(strip, strip->rect().adjusted(3, 3, -3, -3)));
                EXPECT_GE(chosen.ratio, textContrast)
                    << "chosen tab " << name.toStdString() << " " << chosen.describe();
                ++strips;
            }
            const QString count = strip->badgeText();
            if (count.isEmpty())
                continue;
            const QRect box = strip->badgeRect();
            const Reading badgeCount =
                painted::read(panelShot, painted::inWindow(strip, box.adjusted(1, 1, -1, -1)));
            EXPECT_GE(badgeCount.ratio, textContrast)
                << "badge of " << name.toStdString() << " " << badgeCount.describe();
            ++strips;
        }
        EXPECT_GE(strips, 2);

        // The fold placeholder of the editor, in the colour it is drawn in on the theme's background.
        const QColor background = theme.backgroundColor.toQColor();
        const QColor fold = Contrast::over(
            window.workbench()->editorArea()->editor()->container()->textView()->placeholderColor(),
            background);
        EXPECT_GE(contrast(fold, background), textContrast)
            << "fold placeholder " << fold.name().toStdString();
    }
    switchTo(saved);
}
