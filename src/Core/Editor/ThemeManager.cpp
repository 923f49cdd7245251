#include "ThemeManager.h"

#include "Services/AppPaths.h"
#include "Services/Console.h"
#include "Services/UserDefaults.h"
#include "ThemeAppearance.h"
#include "ThemeFolder.h"

#include <QCoreApplication>
#include <QTimer>

ThemeManager& ThemeManager::shared() {
    static ThemeManager* manager = new ThemeManager(UserDefaults::standard(), AppPaths::themesDirectory());
    return *manager;
}

ThemeManager::ThemeManager(UserDefaults& defaults, const QString& themesDirectory, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_themesDirectory(themesDirectory),
      m_currentTheme(EditorTheme::monokai()), m_availableThemes(EditorTheme::allThemes()) {
    // The theme files are read before the stored choice, so a theme from a file the user
    // picked is restored too.
    loadCustomThemes();
    loadSavedTheme();
    applyAppearance();
}

void ThemeManager::setTheme(const EditorTheme& theme) {
    setCurrentTheme(theme);
    saveTheme();
    applyAppearance();
}

void ThemeManager::applyAppearance() {
    // The application object as context: the change is made on the main thread,
    // and made even when this manager is gone by then.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    const bool dark = m_currentTheme.isDark;
    QTimer::singleShot(0, app, [dark] { ThemeAppearance::apply(dark); });
}

void ThemeManager::loadSavedTheme() {
    if (!m_defaults.contains(selectedThemeKey))
        return;
    const QString name = m_defaults.string(selectedThemeKey);
    for (const EditorTheme& theme : std::as_const(m_availableThemes)) {
        if (theme.name == name) {
            setCurrentTheme(theme);
            return;
        }
    }
}

void ThemeManager::saveTheme() {
    m_defaults.setString(selectedThemeKey, m_currentTheme.name);
}

void ThemeManager::loadCustomThemes() {
    // A file that is no usable theme, or whose theme's name is taken, is skipped without a word.
    const ThemeFolder::Result result = ThemeFolder::read(m_themesDirectory);
    if (!result.folderProblem.isEmpty())
        Console::print(QStringLiteral("Error loading custom themes: ") + result.folderProblem);
    bool added = false;
    for (const EditorTheme& theme : result.themes) {
        const bool taken = std::any_of(m_availableThemes.cbegin(), m_availableThemes.cend(),
                                       [&](const EditorTheme& t) { return t.name == theme.name; });
        if (taken)
            continue;
        m_availableThemes.append(theme);
        added = true;
    }
    if (added)
        emit availableThemesChanged(m_availableThemes);
}

void ThemeManager::setCurrentTheme(const EditorTheme& theme) {
    if (theme == m_currentTheme)
        return;
    m_currentTheme = theme;
    emit currentThemeChanged(m_currentTheme);
}
