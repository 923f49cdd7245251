/*
 * Declares the Editor settings page, which keeps the UserDefaults it is given and exposes its font
 * family, font size, line height and tab size controls, along with their value labels, so they can
 * be reached from outside.
 */
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class UserDefaults;

// Font, indentation, display and editing settings. They are stored, not applied: the
// editor keeps its own font, tabs and minimap.
class EditorSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit EditorSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);

    QComboBox* fontFamilyPicker() const { return m_family; }
    QSlider* fontSizeSlider() const { return m_fontSize; }
    QSlider* lineHeightSlider() const { return m_lineHeight; }
    QSpinBox* tabSizeStepper() const { return m_tabSize; }
    QLabel* fontSizeLabel() const { return m_fontSizeLabel; }
    QLabel* lineHeightLabel() const { return m_lineHeightLabel; }
    QLabel* tabSizeLabel() const { return m_tabSizeLabel; }

private:
    void showValues();

    // Held by reference, so the UserDefaults object must outlive this view.
    UserDefaults& m_defaults;
    // Each control pointer starts as nullptr until it is assigned.
    QComboBox* m_family = nullptr;
    QSlider* m_fontSize = nullptr;
    QSlider* m_lineHeight = nullptr;
    QSpinBox* m_tabSize = nullptr;
    QLabel* m_fontSizeLabel = nullptr;
    QLabel* m_lineHeightLabel = nullptr;
    QLabel* m_tabSizeLabel = nullptr;
};
