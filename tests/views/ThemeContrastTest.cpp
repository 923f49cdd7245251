// Every built-in theme leaves the workbench's labels and symbols readable: the contrast of
// what is actually painted (text or symbol against what lies behind it) is measured on a
// picture of the real main window.
#include "Core/Editor/EditorTheme.h"
#include "Core/Editor/ThemeManager.h"
#include "Features/SourceControl/SourceControlRules.h"
#include "Style/SystemColors.h"
#include "TestState.h"
#include "Views/MainWindow.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/WorkbenchView.h"

#include <QApplication>
#include <QCheckBox>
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

using kelvotest::TestState;

namespace {

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Ink {
    QColor background; // the most common colour of the area
    QColor ink;        // the painted colour that stands out most from it
    double ratio = 1;
};

Ink measure(const QImage& shot, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000];
    Ink result;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            result.background = QColor(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrast(QColor(it.key()), result.background);
        if (ratio > result.ratio) {
            result.ratio = ratio;
            result.ink = QColor(it.key());
        }
    }
    return result;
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
        QTRY_COMPARE(SystemColors::isDarkAppearance(QApplication::palette()), theme.isDark);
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
            const Ink ink = measure(shot, inWindow);
            EXPECT_GE(ink.ratio, area.needed)
                << area.what.toStdString() << ": " << ink.ink.name().toStdString() << " on "
                << ink.background.name().toStdString();
        }
        // A file's status letter (the Explorer's and the Changes list's) on the sidebar's
        // background.
        QWidget* files = window.findChild<QWidget*>(QStringLiteral("fileTreeView"));
        ASSERT_NE(files, nullptr);
        const QColor sidebar =
            measure(shot, QRect(files->mapTo(&window, QPoint(0, 0)), files->size())).background;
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

QColor mostCommon(const QImage& shot, const QRect& area) {
    return measure(shot, area).background;
}

QColor paintedOver(const QColor& ink, const QColor& background) {
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + background.redF() * (1 - a)),
                            float(ink.greenF() * a + background.greenF() * (1 - a)),
                            float(ink.blueF() * a + background.blueF() * (1 - a)));
}

QString describe(const QWidget* w) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QLatin1String(w->metaObject()->className()), w->objectName(), text.left(40));
}

// Every label, check box, radio button and plain tool button under `root` that shows on
// screen: its text colour (as its palette paints it) against what lies behind it, and a
// symbol's own pixels against that.
void expectReadable(QWidget* root, const QString& where, bool holdsText = true) {
    QWidget* window = root->window();
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    int checked = 0;
    for (QWidget* w : std::as_const(widgets)) {
        if (!w->isVisible() || w->width() < 2 || w->height() < 2)
            continue;
        const QRect visible = w->visibleRegion().boundingRect();
        if (visible.isEmpty())
            continue;
        const QRect inWindow(w->mapTo(window, visible.topLeft()), visible.size());
        const QColor background = mostCommon(shot, inWindow);
        auto* label = qobject_cast<QLabel*>(w);
        double ratio = 21;
        double needed = 0;
        if (label && !label->pixmap().isNull()) {
            // The symbol: its most visible pixel, as painted over the background.
            const QImage symbol = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            ratio = 1;
            for (int y = 0; y < symbol.height(); ++y)
                for (int x = 0; x < symbol.width(); ++x)
                    ratio = std::max(ratio,
                                     contrast(paintedOver(symbol.pixelColor(x, y), background), background));
            needed = 3;
        } else if (label && !label->text().trimmed().isEmpty()) {
            ratio = contrast(paintedOver(label->palette().color(label->foregroundRole()), background),
                             background);
            needed = 4.5;
        } else if ((qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) &&
                   !static_cast<QAbstractButton*>(w)->text().isEmpty()) {
            ratio = contrast(paintedOver(w->palette().color(QPalette::WindowText), background), background);
            needed = 4.5;
        } else if (auto* tool = qobject_cast<QToolButton*>(w);
                   tool && tool->autoRaise() && !tool->text().isEmpty() &&
                   tool->toolButtonStyle() != Qt::ToolButtonIconOnly && tool->styleSheet().isEmpty()) {
            ratio = contrast(paintedOver(w->palette().color(QPalette::ButtonText), background), background);
            needed = 4.5;
        } else {
            continue;
        }
        ++checked;
        EXPECT_GE(ratio, needed) << where.toStdString() << ": " << describe(w).toStdString() << " on "
                                 << background.name().toStdString();
    }
    if (holdsText)
        EXPECT_GT(checked, 0) << where.toStdString() << ": nothing with text found";
}

const QList<EditorTheme> fromDarkToLightAndBack() {
    return EditorTheme::allThemes();
}

void switchTo(const EditorTheme& theme) {
    ThemeManager::shared().setTheme(theme);
    QTRY_COMPARE(SystemColors::isDarkAppearance(QApplication::palette()), theme.isDark);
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
    QTRY_VERIFY(welcome() != nullptr);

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
