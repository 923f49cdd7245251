/*
 * Builds the fixed-size settings tab widget from five pages. Each page gets a symbol icon, a title
 * that is also its tooltip, and its symbol name stored as a property. WheelGuard is installed
 * before any page exists.
 */
#include "SettingsView.h"

#include "EditorSettingsView.h"
#include "ExtensionSettingsView.h"
#include "GeneralSettingsView.h"
#include "KeybindingsView.h"
#include "Style/Symbols.h"
#include "ThemeSettingsView.h"
#include "Views/WheelGuard.h"

SettingsView::SettingsView(UserDefaults& defaults, ThemeManager& themes, QWidget* parent)
    : QTabWidget(parent) {
    setObjectName(QStringLiteral("settingsView"));
    setFixedSize(600, 450);
    setDocumentMode(false);
    // The Editor tab scrolls: turning the wheel over its controls must not change settings.
    WheelGuard::install();
    // Pages are created with this as parent; addTab then moves them into the tab stack.
    const std::pair<QWidget*, std::pair<const char*, const char*>> tabs[] = {
        {new GeneralSettingsView(defaults, this), {"General", "gear"}},
        {new EditorSettingsView(defaults, this), {"Editor", "doc.text"}},
        {new ThemeSettingsView(themes, this), {"Themes", "paintpalette"}},
        {new KeybindingsView(this), {"Keybindings", "keyboard"}},
        {new ExtensionSettingsView(this), {"Extensions", "puzzlepiece.extension"}},
    };
    for (const auto& [page, title] : tabs) {
        const int index =
            addTab(page, Symbols::icon(QString::fromLatin1(title.second)), QString::fromLatin1(title.first));
        setTabToolTip(index, QString::fromLatin1(title.first));
        // The page carries its symbol name under Symbols::propertyName, the same name used for its
        // tab icon.
        page->setProperty(Symbols::propertyName, QString::fromLatin1(title.second));
    }
    // Each newly built view opens on General.
    setCurrentIndex(0);
}
