#pragma once

#include "SettingsCatalog.h"

#include <QByteArray>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class UserDefaults;

// The editor's preferences as one observable object over the stored settings: each is
// read from and written to the user defaults under its own name.
class PreferencesService : public QObject {
    Q_OBJECT
public:
    explicit PreferencesService(UserDefaults& defaults, QObject* parent = nullptr);
    double fontSize() const;
    void setFontSize(double value);
    QString fontFamily() const;
    void setFontFamily(const QString& value);
    double lineHeight() const;
    void setLineHeight(double value);
    qint64 tabSize() const;
    void setTabSize(qint64 value);
    bool insertSpaces() const;
    void setInsertSpaces(bool value);
    bool wordWrap() const;
    void setWordWrap(bool value);
    bool showLineNumbers() const;
    void setShowLineNumbers(bool value);
    bool showMinimap() const;
    void setShowMinimap(bool value);
    bool highlightCurrentLine() const;
    void setHighlightCurrentLine(bool value);
    bool showIndentGuides() const;
    void setShowIndentGuides(bool value);
    bool showWhitespace() const;
    void setShowWhitespace(bool value);
    bool autoSave() const;
    void setAutoSave(bool value);
    qint64 autoSaveDelay() const;
    void setAutoSaveDelay(qint64 value);
    bool matchBrackets() const;
    void setMatchBrackets(bool value);
    bool autoCloseBrackets() const;
    void setAutoCloseBrackets(bool value);
    bool autoIndent() const;
    void setAutoIndent(bool value);
    QString selectedTheme() const;
    void setSelectedTheme(const QString& value);
    bool showWelcome() const;
    void setShowWelcome(bool value);
    bool reopenFiles() const;
    void setReopenFiles(bool value);
    bool confirmClose() const;
    void setConfirmClose(bool value);
    QString terminalShell() const;
    void setTerminalShell(const QString& value);
    double terminalFontSize() const;
    void setTerminalFontSize(double value);

    // The editor's font: the family at the size; the system's fixed font where the
    // family is not installed.
    QFont editorFont() const;
    QFont terminalFont() const;
    // A tab, or tabSize (2 to 8) spaces.
    QString indentString() const;

    // Removes every stored setting: each reads as its default again.
    void resetToDefaults();
    // One JSON object of every setting's current value.
    std::optional<QByteArray> exportSettings() const;

    struct ImportResult {
        bool accepted = false; // false: not JSON or not an object; nothing was written
        QString error;
        QStringList written;
        QStringList skipped; // "key: reason" for unknown keys, wrong types, values out of range
    };
    ImportResult importSettings(const QByteArray& data);

signals:
    void fontSizeChanged();
    void fontFamilyChanged();
    void lineHeightChanged();
    void tabSizeChanged();
    void insertSpacesChanged();
    void wordWrapChanged();
    void showLineNumbersChanged();
    void showMinimapChanged();
    void highlightCurrentLineChanged();
    void showIndentGuidesChanged();
    void showWhitespaceChanged();
    void autoSaveChanged();
    void autoSaveDelayChanged();
    void matchBracketsChanged();
    void autoCloseBracketsChanged();
    void autoIndentChanged();
    void selectedThemeChanged();
    void showWelcomeChanged();
    void reopenFilesChanged();
    void confirmCloseChanged();
    void terminalShellChanged();
    void terminalFontSizeChanged();

private:
    QVariant value(const QString& key) const;
    void write(const QString& key, const QVariant& value);

    UserDefaults& m_defaults;
};
