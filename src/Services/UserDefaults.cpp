/*
 * Gives typed reads and writes over one QSettings in INI format, with a freeze that stops all
 * writing. Each reader checks the stored QVariant's type and returns the fallback when the value
 * is neither that type nor text that converts. Every setter and remove check m_frozen first, so
 * after freeze() only what sync() wrote then stays on disk.
 */
#include "UserDefaults.h"

UserDefaults& UserDefaults::standard() {
    // A function-local static, built on the first call in the user-scope INI file and shared by
    // every caller after that.
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "KelvoEdit",
                                             "KelvoEdit")) {}

// Reads and writes only the given INI file, never the user's own preferences.
UserDefaults::UserDefaults(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// The INI format hands back most scalars as text, so each reader accepts its own
// type or a text that spells exactly a value of that type.
QString UserDefaults::string(const QString& key, const QString& fallback) const {
    const QVariant v = m_settings->value(key);
    // Only a stored string counts; a missing key (an invalid QVariant) or any other type gives the
    // fallback.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return fallback;
}

bool UserDefaults::boolean(const QString& key, bool fallback) const {
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // Only these exact lowercase words count: "True", "1" or "yes" give the fallback.
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return fallback;
}

int UserDefaults::integer(const QString& key, int fallback) const {
    const QVariant v = m_settings->value(key);
    // The text must parse whole as an int: "12" gives 12, while "12px" or "" give the fallback.
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toInt();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        if (ok)
            return n;
    }
    return fallback;
}

qint64 UserDefaults::integer64(const QString& key, qint64 fallback) const {
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // toLongLong fails on text past the 64-bit range, so "9223372036854775808" gives the
        // fallback.
        const qint64 n = v.toString().toLongLong(&ok);
        if (ok)
            return n;
    }
    return fallback;
}

double UserDefaults::number(const QString& key, double fallback) const {
    const QVariant v = m_settings->value(key);
    // A stored Int also counts and reads as a double; text such as "1.5" is parsed with a dot as
    // the decimal point, whatever the locale.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double n = v.toString().toDouble(&ok);
        if (ok)
            return n;
    }
    return fallback;
}

QByteArray UserDefaults::data(const QString& key, const QByteArray& fallback) const {
    const QVariant v = m_settings->value(key);
    // Unlike the scalar readers, no conversion from text is tried.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return fallback;
}

bool UserDefaults::contains(const QString& key) const {
    // True for any stored value, even one that the typed readers would turn into the fallback.
    return m_settings->contains(key);
}

namespace {
// Every setter writes through here: once frozen, none may write.
void writeUnlessFrozen(QSettings& settings, bool frozen, const QString& key, const QVariant& value) {
    if (!frozen)
        settings.setValue(key, value);
}
} // namespace

void UserDefaults::setString(const QString& key, const QString& value) {
    writeUnlessFrozen(*m_settings, m_frozen, key, value);
}
void UserDefaults::setBoolean(const QString& key, bool value) {
    writeUnlessFrozen(*m_settings, m_frozen, key, value);
}
void UserDefaults::setInteger(const QString& key, int value) {
    writeUnlessFrozen(*m_settings, m_frozen, key, value);
}
void UserDefaults::setInteger64(const QString& key, qint64 value) {
    writeUnlessFrozen(*m_settings, m_frozen, key, value);
}
void UserDefaults::setNumber(const QString& key, double value) {
    writeUnlessFrozen(*m_settings, m_frozen, key, value);
}
void UserDefaults::setData(const QString& key, const QByteArray& value) {
    writeUnlessFrozen(*m_settings, m_frozen, key, value);
}
void UserDefaults::remove(const QString& key) {
    // Checked here directly because removal does not go through writeUnlessFrozen.
    if (!m_frozen)
        m_settings->remove(key);
}
void UserDefaults::freeze() {
    // Syncs before setting the flag, so values set before freezing reach the file; after that
    // every setter and remove do nothing, while sync() and the readers keep working.
    m_settings->sync();
    m_frozen = true;
}
void UserDefaults::sync() {
    m_settings->sync();
}
QString UserDefaults::fileName() const {
    return m_settings->fileName();
}
