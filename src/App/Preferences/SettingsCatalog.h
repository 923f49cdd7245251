#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class UserDefaults;

// The stored settings: their keys, types, defaults and ranges, and how a stored value
// is read back. The settings window shows seventeen of them; the preferences model
// has all of them.
enum class SettingType { boolean, integer, number, text };

struct SettingSpec {
    QString key;
    SettingType type = SettingType::boolean;
    QVariant defaultValue;
    // Inclusive range of integers and numbers (both zero: any value).
    double minimum = 0;
    double maximum = 0;
    bool hasRange() const { return minimum != 0 || maximum != 0; }
};

namespace SettingsCatalog {

// Every setting, in the preferences model's order.
const QList<SettingSpec>& all();
const SettingSpec* find(const QString& key);

// A stored number past a setting's range reads as the range's nearest end, however far past
// it lies (1e308, digits too many for any type, infinity); a value of another type, text that
// spells no number and NaN read as the default. Reading never writes.
bool readBoolean(const UserDefaults& defaults, const QString& key);
qint64 readInteger(const UserDefaults& defaults, const QString& key);
double readNumber(const UserDefaults& defaults, const QString& key);
QString readText(const UserDefaults& defaults, const QString& key);
// The value in the setting's own type.
QVariant read(const UserDefaults& defaults, const SettingSpec& spec);

// The six font families offered, in order.
const QStringList& fontFamilies();
// The first of /bin/zsh, /bin/bash, /bin/sh that exists.
QString defaultTerminalShell();

QString autoSaveDelayLabel(qint64 seconds);
QString fontSizeLabel(double size);
QString lineHeightLabel(double height);
QString tabSizeLabel(qint64 size);

} // namespace SettingsCatalog
