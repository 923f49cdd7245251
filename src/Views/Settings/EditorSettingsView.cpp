/*
 * Builds the editor settings page: four grouped sections inside a scroll area. Boolean options are
 * toggles that SettingsBindings ties to user defaults. Font family, font size, line height and tab
 * size are controls this view fills and writes itself. showValues loads those four controls and
 * their labels from the store with signals blocked. Each user change writes its key and then calls
 * showValues again, so the labels and the extra family entry always follow what is stored.
 */
#include "EditorSettingsView.h"

#include "App/Preferences/SettingsCatalog.h"
#include "Services/UserDefaults.h"
#include "SettingsBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

using SettingsBindings::section;

// Plain text keeps a value label from ever being read as rich text.
QLabel* valueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The control gets stretch 1 so it takes the width the label leaves.
QWidget* row(QWidget* parent, QWidget* label, QWidget* control) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(control, 1);
    return line;
}

} // namespace

EditorSettingsView::EditorSettingsView(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), m_defaults(defaults) {
    setObjectName(QStringLiteral("editorSettings"));
    // Content starts with no parent; setWidget below hands it to the scroll area.
    auto* content = new QWidget;
    auto* font = section(QStringLiteral("Font"), content);
    auto* familyRow = new QWidget(font);
    auto* familyLayout = new QHBoxLayout(familyRow);
    familyLayout->setContentsMargins(0, 0, 0, 0);
    auto* familyTitle = new QLabel(QStringLiteral("Font family"), familyRow);
    m_family = new QComboBox(familyRow);
    m_family->setObjectName(QStringLiteral("fontFamily"));
    // Each entry's data is the family name itself, which is what showValues looks up with
    // findData. The FontRole data previews each entry in its own family at 13 pixels.
    for (const QString& family : SettingsCatalog::fontFamilies()) {
        m_family->addItem(family, family);
        QFont itemFont(family);
        itemFont.setPixelSize(13);
        m_family->setItemData(m_family->count() - 1, itemFont, Qt::FontRole);
    }
    familyLayout->addWidget(familyTitle);
    familyLayout->addWidget(m_family, 1);
    font->layout()->addWidget(familyRow);

    m_fontSizeLabel = valueLabel(font);
    m_fontSize = new QSlider(Qt::Horizontal, font);
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    m_fontSize->setRange(10, 24);
    m_fontSize->setSingleStep(1);
    // A page step of 1 makes a click on the groove move one point, the same as an arrow key.
    m_fontSize->setPageStep(1);
    font->layout()->addWidget(row(font, m_fontSizeLabel, m_fontSize));

    m_lineHeightLabel = valueLabel(font);
    m_lineHeight = new QSlider(Qt::Horizontal, font);
    m_lineHeight->setObjectName(QStringLiteral("lineHeight"));
    // The slider works in tenths: a value of 14 means a line height of 1.4, stored as tenths /
    // 10.0.
    m_lineHeight->setRange(10, 20); // tenths
    m_lineHeight->setSingleStep(1);
    m_lineHeight->setPageStep(1);
    font->layout()->addWidget(row(font, m_lineHeightLabel, m_lineHeight));

    auto* indentation = section(QStringLiteral("Indentation"), content);
    m_tabSizeLabel = valueLabel(indentation);
    m_tabSize = new QSpinBox(indentation);
    m_tabSize->setObjectName(QStringLiteral("tabSize"));
    // This range matches the clamp that showValues applies to the stored tab size.
    m_tabSize->setRange(2, 8);
    auto* tabRow = new QWidget(indentation);
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(m_tabSizeLabel);
    tabLayout->addStretch(1);
    tabLayout->addWidget(m_tabSize);
    indentation->layout()->addWidget(tabRow);
    indentation->layout()->addWidget(SettingsBindings::toggle(defaults, QStringLiteral("insertSpaces"),
                                                              QStringLiteral("Insert spaces instead of tabs"),
                                                              indentation));

    auto* display = section(QStringLiteral("Display"), content);
    // Each pair is a defaults key and the label of its toggle, in display order.
    const std::pair<const char*, const char*> displayToggles[] = {
        {"showLineNumbers", "Show line numbers"},
        {"showMinimap", "Show minimap"},
        {"highlightCurrentLine", "Highlight current line"},
        {"showIndentGuides", "Show indent guides"},
        {"wordWrap", "Word wrap"}};
    for (const auto& [key, label] : displayToggles)
        display->layout()->addWidget(SettingsBindings::toggle(defaults, QString::fromLatin1(key),
                                                              QString::fromLatin1(label), display));

    auto* editing = section(QStringLiteral("Editing"), content);
    editing->layout()->addWidget(SettingsBindings::toggle(defaults, QStringLiteral("matchBrackets"),
                                                          QStringLiteral("Match brackets"), editing));
    editing->layout()->addWidget(SettingsBindings::toggle(defaults, QStringLiteral("autoCloseBrackets"),
                                                          QStringLiteral("Auto-close brackets"), editing));

    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(font);
    contentLayout->addWidget(indentation);
    contentLayout->addWidget(display);
    contentLayout->addWidget(editing);
    contentLayout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    // A resizable widget stretches the content to the viewport width, so the page scrolls only
    // vertically, when it is taller than the view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The controls are filled before the handlers are connected, and showValues also blocks their
    // signals.
    showValues();
    // Only the user's own moves write: filling the controls is done with signals blocked.
    connect(m_family, &QComboBox::activated, this, [this](int index) {
        // activated fires only for the user's choice, not for setCurrentIndex. The showValues that
        // follows drops the extra entry once a listed family is picked.
        m_defaults.setString(QStringLiteral("fontFamily"), m_family->itemData(index).toString());
        showValues();
    });
    connect(m_fontSize, &QSlider::valueChanged, this, [this](int value) {
        // valueChanged fires at each step while dragging, so every intermediate size is written as
        // it passes.
        m_defaults.setNumber(QStringLiteral("fontSize"), double(value));
        showValues();
    });
    connect(m_lineHeight, &QSlider::valueChanged, this, [this](int tenths) {
        // A slider value of 15 is stored as 1.5.
        m_defaults.setNumber(QStringLiteral("lineHeight"), tenths / 10.0);
        showValues();
    });
    connect(m_tabSize, &QSpinBox::valueChanged, this, [this](int value) {
        m_defaults.setInteger64(QStringLiteral("tabSize"), value);
        showValues();
    });
}

void EditorSettingsView::showValues() {
    // The blockers last for the whole method. Without them, setValue, removeItem and
    // setCurrentIndex would fire the handlers and write back clamped values.
    const QSignalBlocker b1(m_family), b2(m_fontSize), b3(m_lineHeight), b4(m_tabSize);
    const QString family = SettingsCatalog::readText(m_defaults, QStringLiteral("fontFamily"));
    // A stored family that is not offered shows as an extra entry until the user picks one.
    const int known = int(SettingsCatalog::fontFamilies().size());
    // Extra entries only ever come after the catalog's entries, so removing at index known
    // repeatedly leaves just the catalog.
    while (m_family->count() > known)
        m_family->removeItem(known);
    // A family the catalog does not list is appended and selected, so the combo still shows what
    // is stored.
    int index = m_family->findData(family);
    if (index < 0) {
        m_family->addItem(family, family);
        index = m_family->count() - 1;
    }
    m_family->setCurrentIndex(index);

    // Each label shows the value its control shows: a stored value out of the control's range
    // at the nearest end, a font size in whole points (truncated, as the label always was),
    // a line height in tenths. What is stored stays until the user moves the control.
    const double size = SettingsCatalog::readNumber(m_defaults, QStringLiteral("fontSize"));
    // Examples: 30.7 clamps to 24; 12.9 truncates to 12; NaN or infinity falls back to 13.
    const int shownSize = std::isfinite(size) ? int(std::trunc(std::clamp(size, 10.0, 24.0))) : 13;
    m_fontSizeLabel->setText(SettingsCatalog::fontSizeLabel(shownSize));
    m_fontSize->setValue(shownSize);

    const double height = SettingsCatalog::readNumber(m_defaults, QStringLiteral("lineHeight"));
    // Examples: 1.46 becomes 14.6 and rounds to 15; 3.0 clamps to 2.0, giving 20; a non-finite
    // value falls back to 14.
    const int shownTenths = std::isfinite(height) ? int(std::lround(std::clamp(height, 1.0, 2.0) * 10)) : 14;
    m_lineHeightLabel->setText(SettingsCatalog::lineHeightLabel(shownTenths / 10.0));
    m_lineHeight->setValue(shownTenths);

    const qint64 tabs =
        std::clamp<qint64>(SettingsCatalog::readInteger(m_defaults, QStringLiteral("tabSize")), 2, 8);
    m_tabSizeLabel->setText(SettingsCatalog::tabSizeLabel(tabs));
    m_tabSize->setValue(int(tabs));
}
