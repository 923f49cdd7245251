#pragma once

#include "EditorTheme.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class UserDefaults;

// The application's one theme manager: the current theme, the themes to choose
// from (six built-ins, then those read from JSON files) and the stored choice.
class ThemeManager : public QObject {
    Q_OBJECT

public:
    // Created on first use with the standard user defaults and AppPaths::themesDirectory().
    static ThemeManager& shared();

    // For tests: a manager with its own preferences and themes folder. The
    // defaults must outlive the manager. Runs the same start-up steps as shared().
    ThemeManager(UserDefaults& defaults, const QString& themesDirectory, QObject* parent = nullptr);

    const EditorTheme& currentTheme() const { return m_currentTheme; }
    const QList<EditorTheme>& availableThemes() const { return m_availableThemes; }

    // Makes `theme` current (any value, listed or not), stores its name under
    // "selectedTheme" and applies its light or dark appearance.
    void setTheme(const EditorTheme& theme);

    // Switches the whole application to the Fusion style with a dark or light
    // palette after the current theme's flag. The flag is read now; the change
    // happens on the main thread after this call returns.
    void applyAppearance();

    static inline const QString selectedThemeKey = QStringLiteral("selectedTheme");

signals:
    void currentThemeChanged(const EditorTheme& theme);
    void availableThemesChanged(const QList<EditorTheme>& themes);

private:
    void loadSavedTheme();
    void saveTheme();
    void loadCustomThemes();
    // Says in the window (and in the log) which theme files could not be used and why.
    static void reportThemeProblems(const QStringList& problems);
    void setCurrentTheme(const EditorTheme& theme);

    UserDefaults& m_defaults;
    QString m_themesDirectory;
    EditorTheme m_currentTheme;
    QList<EditorTheme> m_availableThemes;
};
