// Settings files come from the user: importing any bytes either changes nothing (not a
// JSON object) or writes only known settings of the right type and range, and names
// every other entry. Shortcut decoding gets the same bytes.
#include "App/Preferences/KeyboardShortcut.h"
#include "App/Preferences/PreferencesService.h"
#include "Services/UserDefaults.h"

#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::application<QCoreApplication>();
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    UserDefaults defaults(dir.path() + QStringLiteral("/p.ini"));
    PreferencesService prefs(defaults);
    prefs.resetToDefaults();
    const PreferencesService::ImportResult result = prefs.importSettings(bytes);
    if (!result.accepted && !result.written.isEmpty())
        abort();
    for (const SettingSpec& spec : SettingsCatalog::all()) {
        const bool written = result.written.contains(spec.key);
        if (defaults.contains(spec.key) != written)
            abort();
        if (spec.hasRange() && written) {
            const double v = SettingsCatalog::read(defaults, spec).toDouble();
            if (!std::isfinite(v) || v < spec.minimum || v > spec.maximum)
                abort();
        }
    }
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (result.accepted && result.written.size() + result.skipped.size() != object.size())
        abort();

    if (const auto shortcut = KeyboardShortcut::fromJson(bytes)) {
        // What decodes encodes back to the same shortcut.
        if (KeyboardShortcut::fromJson(QJsonDocument(shortcut->toJson()).toJson()) != shortcut)
            abort();
    }
    return 0;
}
