#pragma once

#include "Core/Editor/EditorTheme.h"

#include <QWidget>
#include <optional>

class QListWidget;
class QPushButton;
class ThemeManager;
class ThemePreview;

// Every theme the theme manager offers, the current one checked; a click makes a theme
// current, the preview shows the selected theme (else the current one).
class ThemeSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit ThemeSettingsView(ThemeManager& themes, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    ThemePreview* preview() const { return m_preview; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* importButton() const { return m_import; }
    const std::optional<EditorTheme>& selectedTheme() const { return m_selected; }
    // The theme the preview shows.
    EditorTheme previewTheme() const;

private:
    void rebuildList();
    void showPreview();

    ThemeManager& m_themes;
    std::optional<EditorTheme> m_selected;
    QListWidget* m_list = nullptr;
    QWidget* m_previewFrame = nullptr;
    ThemePreview* m_preview = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_import = nullptr;
};
