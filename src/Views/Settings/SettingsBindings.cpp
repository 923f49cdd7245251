/*
 * Factories for settings controls. toggle makes a checkbox that shows a stored boolean and writes
 * the key back on user clicks; section makes a group box with a vertical layout.
 */
#include "SettingsBindings.h"

#include "App/Preferences/SettingsCatalog.h"
#include "Services/UserDefaults.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace SettingsBindings {

QCheckBox* toggle(UserDefaults& defaults, const QString& key, const QString& label, QWidget* parent) {
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(key);
    box->setChecked(SettingsCatalog::readBoolean(defaults, key));
    // `clicked` comes only from the user, never from filling the control.
    QObject::connect(box, &QCheckBox::clicked, box,
                     [&defaults, key](bool on) { defaults.setBoolean(key, on); });
    return box;
}

QGroupBox* section(const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    // The layout installs itself on box, so callers reach it through box->layout().
    new QVBoxLayout(box);
    return box;
}

} // namespace SettingsBindings
