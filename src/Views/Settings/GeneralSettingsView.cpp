/*
 * Builds the General settings page: three titled sections of bound toggles, plus an auto-save
 * delay row whose stepper writes autoSaveDelay itself. showDelay is the single point that syncs
 * that row with storage. It reads the stored delay and auto-save flag, updates the label and
 * stepper, and shows the row only while auto-save is on. It runs once after building, then after
 * each stepper change and each auto-save click.
 */
#include "GeneralSettingsView.h"

#include "App/Preferences/SettingsCatalog.h"
#include "Services/UserDefaults.h"
#include "SettingsBindings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {
using SettingsBindings::section;
} // namespace

GeneralSettingsView::GeneralSettingsView(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), m_defaults(defaults) {
    setObjectName(QStringLiteral("generalSettings"));
    auto* startup = section(QStringLiteral("Startup"), this);
    startup->layout()->addWidget(SettingsBindings::toggle(
        defaults, QStringLiteral("showWelcome"), QStringLiteral("Show welcome screen on startup"), startup));
    startup->layout()->addWidget(
        SettingsBindings::toggle(defaults, QStringLiteral("reopenFiles"),
                                 QStringLiteral("Reopen files from previous session"), startup));

    auto* saving = section(QStringLiteral("Saving"), this);
    QCheckBox* autoSave = SettingsBindings::toggle(defaults, QStringLiteral("autoSave"),
                                                   QStringLiteral("Auto save files"), saving);
    saving->layout()->addWidget(autoSave);
    m_delayRow = new QWidget(saving);
    auto* delayLine = new QHBoxLayout(m_delayRow);
    delayLine->setContentsMargins(0, 0, 0, 0);
    m_delayLabel = new QLabel(m_delayRow);
    m_delayLabel->setTextFormat(Qt::PlainText);
    m_delay = new QSpinBox(m_delayRow);
    m_delay->setObjectName(QStringLiteral("autoSaveDelay"));
    // Same bounds as the clamp in showDelay, so the two must change together.
    m_delay->setRange(1, 60);
    m_delay->setSingleStep(1);
    m_delay->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    delayLine->addWidget(m_delayLabel);
    delayLine->addStretch(1);
    delayLine->addWidget(m_delay);
    saving->layout()->addWidget(m_delayRow);

    auto* closing = section(QStringLiteral("Closing"), this);
    closing->layout()->addWidget(
        SettingsBindings::toggle(defaults, QStringLiteral("confirmClose"),
                                 QStringLiteral("Confirm before closing modified files"), closing));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(startup);
    layout->addWidget(saving);
    layout->addWidget(closing);
    layout->addStretch(1);

    // Fills the label, stepper and row visibility from storage before the valueChanged connection
    // exists, so this first fill writes nothing.
    showDelay();
    connect(m_delay, &QSpinBox::valueChanged, this, [this](int value) {
        // Stores the value first, so that showDelay reads back what was just written.
        m_defaults.setInteger64(QStringLiteral("autoSaveDelay"), value);
        showDelay();
    });
    // After the binding has stored the new value.
    connect(autoSave, &QCheckBox::clicked, this, [this] { showDelay(); });
}

void GeneralSettingsView::showDelay() {
    // A stored value out of the stepper's range shows at the nearest end, in the label too:
    // the two never disagree. What is stored stays until the user moves the stepper.
    const qint64 delay =
        std::clamp<qint64>(SettingsCatalog::readInteger(m_defaults, QStringLiteral("autoSaveDelay")), 1, 60);
    m_delayLabel->setText(SettingsCatalog::autoSaveDelayLabel(delay));
    // Blocks signals so that setting the stepper from storage does not fire valueChanged and write
    // the value straight back.
    const QSignalBlocker quiet(m_delay);
    m_delay->setValue(int(delay));
    // The whole row, label and stepper, hides while auto-save is off.
    m_delayRow->setVisible(SettingsCatalog::readBoolean(m_defaults, QStringLiteral("autoSave")));
}
