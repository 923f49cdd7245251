/*
 * Defines each setting's key, type, default and, for numeric settings, a range. Also provides the
 * typed readers that turn whatever the user defaults hold into a usable value. Each reader finds
 * its spec by key, asks the defaults for its type with the catalog default as fallback, and clamps
 * ranged values. The integer and number readers also recover text that spells a number too large
 * to be stored as one, and map it to one end of the range. read dispatches on type, and the label
 * helpers format values for display.
 */
#include "SettingsCatalog.h"

#include "Services/UserDefaults.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace SettingsCatalog {

namespace {
// 2^63: doubles at or past it have no 64-bit integer form.
constexpr double integerLimit = 9223372036854775808.0;

// True only for finite values strictly between -2^63 and 2^63, so a cast to qint64 is defined. For
// example, 1e19 and NaN give false.
bool fitsInteger(double v) {
    return std::isfinite(v) && v > -integerLimit && v < integerLimit;
}
} // namespace

const QList<SettingSpec>& all() {
    using T = SettingType;
    // Built once, on the first call, so defaultTerminalShell probes the file system only then.
    // This order is the order in which reset, export and the preferences' before/after lists walk
    // the settings.
    static const QList<SettingSpec> settings = {
        {QStringLiteral("fontSize"), T::number, 13.0, 10, 24},
        {QStringLiteral("fontFamily"), T::text, QStringLiteral("SF Mono")},
        {QStringLiteral("lineHeight"), T::number, 1.4, 1.0, 2.0},
        {QStringLiteral("tabSize"), T::integer, qint64(4), 2, 8},
        {QStringLiteral("insertSpaces"), T::boolean, true},
        {QStringLiteral("wordWrap"), T::boolean, false},
        {QStringLiteral("showLineNumbers"), T::boolean, true},
        {QStringLiteral("showMinimap"), T::boolean, true},
        {QStringLiteral("highlightCurrentLine"), T::boolean, true},
        {QStringLiteral("showIndentGuides"), T::boolean, true},
        {QStringLiteral("showWhitespace"), T::boolean, false},
        {QStringLiteral("autoSave"), T::boolean, true},
        {QStringLiteral("autoSaveDelay"), T::integer, qint64(5), 1, 60},
        {QStringLiteral("matchBrackets"), T::boolean, true},
        {QStringLiteral("autoCloseBrackets"), T::boolean, true},
        {QStringLiteral("autoIndent"), T::boolean, true},
        {QStringLiteral("selectedTheme"), T::text, QStringLiteral("Monokai")},
        {QStringLiteral("showWelcome"), T::boolean, true},
        {QStringLiteral("reopenFiles"), T::boolean, true},
        {QStringLiteral("confirmClose"), T::boolean, true},
        {QStringLiteral("terminalShell"), T::text, defaultTerminalShell()},
        {QStringLiteral("terminalFontSize"), T::number, 13.0, 8, 36},
    };
    return settings;
}

const SettingSpec* find(const QString& key) {
    // A linear search. It returns null for an unknown key, which importSettings reports as an
    // unknown setting.
    for (const SettingSpec& spec : all())
        if (spec.key == key)
            return &spec;
    return nullptr;
}

namespace {
const SettingSpec& spec(const QString& key) {
    const SettingSpec* found = find(key);
    // The readers are only for catalog keys; the assert catches any other key in debug builds.
    Q_ASSERT(found);
    return *found;
}
} // namespace

bool readBoolean(const UserDefaults& defaults, const QString& key) {
    // Passes the catalog default as the fallback value.
    return defaults.boolean(key, spec(key).defaultValue.toBool());
}

namespace {
// A stored text that spells a number in decimal digits, read as a double: one too large for any
// type is ±infinity, so it still says which end of a range it lies past. None for other text.
std::optional<double> spelledNumber(const UserDefaults& defaults, const QString& key) {
    // Accepts an optional sign, digits with an optional point or a leading point, an optional
    // exponent, and surrounding spaces. "1e999" and " -12 " match; "0x10" and "12abc" do not.
    static const QRegularExpression decimal(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    const QString text = defaults.string(key);
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    // Trimmed and narrowed to Latin-1 because strtod takes a C string; the pattern already limits
    // the text to ASCII digits, signs, a point and an exponent.
    return std::strtod(text.trimmed().toLatin1().constData(), nullptr);
}
} // namespace

qint64 readInteger(const UserDefaults& defaults, const QString& key) {
    const SettingSpec& s = spec(key);
    const qint64 fallback = s.defaultValue.toLongLong();
    // The smallest qint64 is the fallback that marks "not readable as an integer". The second
    // read, with fallback 0, tells that case apart from a stored value that really is the minimum.
    constexpr qint64 unset = std::numeric_limits<qint64>::min();
    const qint64 stored = defaults.integer64(key, unset);
    // A tabSize stored as 20 is clamped to 8; integers without a range are returned as stored.
    if (stored != unset || defaults.integer64(key, 0) == unset)
        return s.hasRange() ? std::clamp(stored, qint64(s.minimum), qint64(s.maximum)) : stored;
    // Digits past the range of a 64-bit integer are still a number past the setting's range.
    const std::optional<double> spelled = spelledNumber(defaults, key);
    // Non-numeric text, fractional text such as "4.5", or a setting without a range gives the
    // default.
    if (!spelled || !s.hasRange() || std::trunc(*spelled) != *spelled)
        return fallback;
    // Only the sign is used: a whole spelled number that reaches this point goes to the minimum if
    // negative and to the maximum otherwise. "99999999999999999999" for tabSize gives 8.
    return *spelled < 0 ? qint64(s.minimum) : qint64(s.maximum);
}

double readNumber(const UserDefaults& defaults, const QString& key) {
    const SettingSpec& s = spec(key);
    const double fallback = s.defaultValue.toDouble();
    std::optional<double> value;
    // NaN is the fallback, so NaN here means nothing usable was stored as a number. That case
    // falls through to the text path, where text such as "nan" does not match and ends at the
    // default.
    if (const double stored = defaults.number(key, qQNaN()); !std::isnan(stored))
        value = stored;
    else
        value = spelledNumber(defaults, key); // "1e999", which has no double of its own
    // For example, text "abc" or nothing stored gives the default.
    if (!value || std::isnan(*value))
        return fallback;
    if (s.hasRange())
        return std::clamp(*value, s.minimum, s.maximum);
    // A number without a range must fit a 64-bit integer; otherwise the default is used.
    return fitsInteger(*value) ? *value : fallback;
}

QString readText(const UserDefaults& defaults, const QString& key) {
    // Passes the catalog default as the fallback value.
    return defaults.string(key, spec(key).defaultValue.toString());
}

QVariant read(const UserDefaults& defaults, const SettingSpec& s) {
    // Wraps the typed reader's result in a variant; integers come back as qint64 and numbers as
    // double.
    switch (s.type) {
    case SettingType::boolean:
        return readBoolean(defaults, s.key);
    case SettingType::integer:
        return readInteger(defaults, s.key);
    case SettingType::number:
        return readNumber(defaults, s.key);
    case SettingType::text:
        return readText(defaults, s.key);
    }
    // Reached only for a type value outside the four cases, and gives an invalid variant.
    return {};
}

const QStringList& fontFamilies() {
    // A fixed list. Nothing here checks that these families are installed; fontOf in the
    // preferences falls back to the system's fixed-width font when one is not.
    static const QStringList families = {QStringLiteral("SF Mono"),        QStringLiteral("Menlo"),
                                         QStringLiteral("Monaco"),         QStringLiteral("Courier New"),
                                         QStringLiteral("JetBrains Mono"), QStringLiteral("Fira Code")};
    return families;
}

QString defaultTerminalShell() {
    // The first of these paths that exists wins, in this order. /bin/sh is returned even when none
    // of them exists.
    for (const char* shell : {"/bin/zsh", "/bin/bash", "/bin/sh"})
        if (QFileInfo::exists(QString::fromLatin1(shell)))
            return QString::fromLatin1(shell);
    return QStringLiteral("/bin/sh");
}

QString autoSaveDelayLabel(qint64 seconds) {
    // Formats the value as given; any clamping happens on read, not here.
    return QStringLiteral("Auto save delay: %1 seconds").arg(seconds);
}

QString fontSizeLabel(double size) {
    // Truncated toward zero; a value with no whole-number form was read as the default.
    return QStringLiteral("Font size: %1")
        .arg(fitsInteger(size) ? static_cast<qint64>(std::trunc(size)) : 13);
}

QString lineHeightLabel(double height) {
    // Always one decimal place, so 2 shows as "Line height: 2.0".
    return QStringLiteral("Line height: ") + QString::asprintf("%.1f", height);
}

QString tabSizeLabel(qint64 size) {
    // Shows the value as given; clamping to 2 to 8 happens on read, not here.
    return QStringLiteral("Tab size: %1").arg(size);
}

} // namespace SettingsCatalog
