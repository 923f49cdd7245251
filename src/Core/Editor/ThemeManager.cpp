#include "ThemeManager.h"

#include "Services/AppPaths.h"
#include "Services/Console.h"
#include "Services/UserDefaults.h"
#include "Services/UserNotices.h"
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
    // A file that is no usable theme, or whose theme's name is taken, is skipped; the window
    // says which and why.
    const ThemeFolder::Result result = ThemeFolder::read(m_themesDirectory);
    QStringList problems = result.problems;
    if (!result.folderProblem.isEmpty())
        problems.prepend(result.folderProblem);
    bool added = false;
    for (const EditorTheme& theme : result.themes) {
        const bool taken = std::any_of(m_availableThemes.cbegin(), m_availableThemes.cend(),
                                       [&](const EditorTheme& t) { return t.name == theme.name; });
        if (taken) {
            problems << QStringLiteral("a theme named \"%1\" already exists").arg(theme.name);
            continue;
        }
        m_availableThemes.append(theme);
        added = true;
    }
    if (added)
        emit availableThemesChanged(m_availableThemes);
    reportThemeProblems(problems);
}

void ThemeManager::reportThemeProblems(const QStringList& problems) {
    for (const QString& problem : problems)
        Console::print(QStringLiteral("Error loading custom themes: ") + problem);
    // Themes are read before the window exists: the notices go out once the event loop
    // runs, one per file (each names its file and the reason).
    QCoreApplication* app = QCoreApplication::instance();
    if (problems.isEmpty() || !app)
        return;
    QTimer::singleShot(0, app, [problems] {
        for (const QString& problem : problems)
            UserNotices::shared().post(QStringLiteral("A custom theme couldn’t be loaded."), problem);
    });
}

void ThemeManager::setCurrentTheme(const EditorTheme& theme) {
    if (theme == m_currentTheme)
        return;
    m_currentTheme = theme;
    emit currentThemeChanged(m_currentTheme);
}
