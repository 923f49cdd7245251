// How a stored numeric setting reads back, whatever a hand-edited settings file holds.
#include "App/Preferences/SettingsCatalog.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct StoredCase {
    const char* key;
    const char* stored; // the text as it stands in the file
    double read;
};

} // namespace

// A number past the range reads as the range's nearest end, however far past it lies; NaN and
// text that spells no number read as the default; nothing is rewritten.
TEST(SettingsRead, numbersPastTheRangeReadAsItsEndAndGarbageAsTheDefault) {
    const StoredCase cases[] = {
        // fontSize: 10...24, default 13
        {"fontSize", "17", 17},
        {"fontSize", "1e308", 24},
        {"fontSize", "-1e308", 10},
        {"fontSize", "1e999", 24},
        {"fontSize", "-1e999", 10},
        {"fontSize", "inf", 24},
        {"fontSize", "-inf", 10},
        {"fontSize", "30.5", 24},
        {"fontSize", "nan", 13},
        {"fontSize", "huge", 13},
        {"fontSize", "", 13},
        // lineHeight: 1.0...2.0, default 1.4
        {"lineHeight", "1.5", 1.5},
        {"lineHeight", "1e308", 2.0},
        {"lineHeight", "0.25", 1.0},
        {"lineHeight", "NaN", 1.4},
        {"lineHeight", "1,5", 1.4},
        // terminalFontSize: 8...36, default 13
        {"terminalFontSize", "1e308", 36},
        {"terminalFontSize", "-5", 8},
        {"terminalFontSize", "x", 13},
        // tabSize: 2...8, default 4
        {"tabSize", "6", 6},
        {"tabSize", "99", 8},
        {"tabSize", "99999999999999999999", 8},
        {"tabSize", "-99999999999999999999", 2},
        {"tabSize", "1e308", 8},
        {"tabSize", "2.5", 4},
        {"tabSize", "many", 4},
        // autoSaveDelay: 1...60, default 5
        {"autoSaveDelay", "0", 1},
        {"autoSaveDelay", "9223372036854775807", 60},
        {"autoSaveDelay", "18446744073709551616", 60},
        {"autoSaveDelay", "soon", 5},
    };
    QTemporaryDir dir(kelvotest::testHome() + "/settings-read-XXXXXX");
    int index = 0;
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        // A file of its own per case: QSettings keeps what it read of a file by name.
        const QString file = dir.filePath(QString::number(++index) + ".ini");
        ASSERT_TRUE(kelvotest::writeFile(file, QByteArray("[General]\n") + c.key + "=" + c.stored + "\n"));
        const UserDefaults defaults(file);
        const SettingSpec* spec = SettingsCatalog::find(QString::fromLatin1(c.key));
        ASSERT_NE(spec, nullptr);
        const QVariant read = SettingsCatalog::read(defaults, *spec);
        EXPECT_EQ(read.toDouble(), c.read);
        EXPECT_EQ(kelvotest::readFile(file), QByteArray("[General]\n") + c.key + "=" + c.stored + "\n");
    }
}
