// Every built-in theme leaves the workbench's labels and symbols readable: the contrast of
// what is actually painted (text or symbol against what lies behind it) is measured on a
// picture of the real main window.
#include "Core/Editor/EditorTheme.h"
#include "Core/Editor/ThemeManager.h"
#include "Features/SourceControl/SourceControlRules.h"
#include "Style/SystemColors.h"
#include "TestState.h"
#include "Views/MainWindow.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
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
