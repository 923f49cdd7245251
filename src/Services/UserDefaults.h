#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

// Typed access to the user's preferences. A missing key, or a value of another
// type, reads as the default; reading never writes.
class UserDefaults {
public:
    // The application's own preferences file.
    static UserDefaults& standard();
    // Preferences kept in `iniFile` (tests, tools).
    explicit UserDefaults(const QString& iniFile);

    QString string(const QString& key, const QString& fallback = {}) const;
    bool boolean(const QString& key, bool fallback = false) const;
    int integer(const QString& key, int fallback = 0) const;
    // A whole number of 64 bits; text that spells none, or one past that range, is the fallback.
    qint64 integer64(const QString& key, qint64 fallback = 0) const;
    double number(const QString& key, double fallback = 0) const;
    QByteArray data(const QString& key, const QByteArray& fallback = {}) const;
    bool contains(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setBoolean(const QString& key, bool value);
    void setInteger(const QString& key, int value);
    void setInteger64(const QString& key, qint64 value);
    void setNumber(const QString& key, double value);
    void setData(const QString& key, const QByteArray& value);
    void remove(const QString& key);
    void sync();
    // Writes what is pending, then ignores every later change: once the preferences file
    // has been removed (uninstalling), nothing may bring it back.
    void freeze();
    bool isFrozen() const { return m_frozen; }

    QString fileName() const;

private:
    UserDefaults();
    std::unique_ptr<QSettings> m_settings;
    bool m_frozen = false;
};
