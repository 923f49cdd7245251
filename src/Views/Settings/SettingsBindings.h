#pragma once

#include <QString>
#include <functional>

class QCheckBox;
class QGroupBox;
class QWidget;
class UserDefaults;

// Controls bound to stored settings. A control shows what is stored (or the default)
// and writes its key only when the user changes it.
namespace SettingsBindings {

// A titled group whose rows stack vertically.
QGroupBox* section(const QString& title, QWidget* parent);

QCheckBox* toggle(UserDefaults& defaults, const QString& key, const QString& label, QWidget* parent);

} // namespace SettingsBindings
