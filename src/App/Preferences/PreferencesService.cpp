/*
 * Exposes each catalog setting as a typed getter and setter over the user defaults, with one
 * change signal per setting. Getters go through value, which reads by the setting's spec, so
 * clamping and default substitution happen in one place. Setters go through write, which stores by
 * type and then compares the re-read value with the value before, so a signal fires only when what
 * readers see has changed. Reset and import reuse the same before/after comparison. Import also
 * checks type and range before writing. Nothing is cached: every read goes to the defaults.
 */
#include "PreferencesService.h"

#include "Services/UserDefaults.h"

#include <QFontDatabase>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

using Signal = void (PreferencesService::*)();

// Maps each of the 22 catalog keys to its change signal as a member-function pointer, so write and
// resetToDefaults can emit by key name.
const QHash<QString, Signal>& changeSignals() {
    // Built once, on the first call.
    static const QHash<QString, Signal> table = {
        {QStringLiteral("fontSize"), &PreferencesService::fontSizeChanged},
        {QStringLiteral("fontFamily"), &PreferencesService::fontFamilyChanged},
        {QStringLiteral("lineHeight"), &PreferencesService::lineHeightChanged},
        {QStringLiteral("tabSize"), &PreferencesService::tabSizeChanged},
        {QStringLiteral("insertSpaces"), &PreferencesService::insertSpacesChanged},
        {QStringLiteral("wordWrap"), &PreferencesService::wordWrapChanged},
        {QStringLiteral("showLineNumbers"), &PreferencesService::showLineNumbersChanged},
        {QStringLiteral("showMinimap"), &PreferencesService::showMinimapChanged},
        {QStringLiteral("highlightCurrentLine"), &PreferencesService::highlightCurrentLineChanged},
        {QStringLiteral("showIndentGuides"), &PreferencesService::showIndentGuidesChanged},
        {QStringLiteral("showWhitespace"), &PreferencesService::showWhitespaceChanged},
        {QStringLiteral("autoSave"), &PreferencesService::autoSaveChanged},
        {QStringLiteral("autoSaveDelay"), &PreferencesService::autoSaveDelayChanged},
        {QStringLiteral("matchBrackets"), &PreferencesService::matchBracketsChanged},
        {QStringLiteral("autoCloseBrackets"), &PreferencesService::autoCloseBracketsChanged},
        {QStringLiteral("autoIndent"), &PreferencesService::autoIndentChanged},
        {QStringLiteral("selectedTheme"), &PreferencesService::selectedThemeChanged},
        {QStringLiteral("showWelcome"), &PreferencesService::showWelcomeChanged},
        {QStringLiteral("reopenFiles"), &PreferencesService::reopenFilesChanged},
        {QStringLiteral("confirmClose"), &PreferencesService::confirmCloseChanged},
        {QStringLiteral("terminalShell"), &PreferencesService::terminalShellChanged},
        {QStringLiteral("terminalFontSize"), &PreferencesService::terminalFontSizeChanged},
    };
    return table;
}

QFont fontOf(const QString& family, double size) {
    // Falls back to the system's fixed-width font when the family is not installed.
    QFont font = QFontDatabase::hasFamily(family) ? QFont(family)
                                                  : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Sizes are pixel sizes rounded to the nearest integer: 14.4 gives 14. NaN, infinity or
    // anything outside 1 to 512 gives 13, so 600 gives 13.
    font.setPixelSize(std::isfinite(size) && size >= 1 && size <= 512 ? qRound(size) : 13);
    return font;
}

} // namespace

PreferencesService::PreferencesService(UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults) {}

QVariant PreferencesService::value(const QString& key) const {
    // The key must be in the catalog, since find's result is dereferenced. read then applies the
    // spec's type, default and clamping.
    return SettingsCatalog::read(m_defaults, *SettingsCatalog::find(key));
}

void PreferencesService::write(const QString& key, const QVariant& v) {
    const SettingSpec& spec = *SettingsCatalog::find(key);
    // Read before storing, through the same clamping read, so the comparison below is between
    // effective values. For example, with 24 stored, writing 30 to fontSize reads 24 both times
    // (the range is 10 to 24) and emits nothing.
    const QVariant before = value(key);
    // The variant is converted to the setting's own type when stored, so what is stored can differ
    // from v in type.
    switch (spec.type) {
    case SettingType::boolean:
        m_defaults.setBoolean(key, v.toBool());
        break;
    case SettingType::integer:
        m_defaults.setInteger64(key, v.toLongLong());
        break;
    case SettingType::number:
        m_defaults.setNumber(key, v.toDouble());
        break;
    case SettingType::text:
        m_defaults.setString(key, v.toString());
        break;
    }
    // The signal is looked up by key and invoked through the member pointer. A stored value that
    // reads back equal to before emits nothing.
    if (value(key) != before)
        emit(this->*changeSignals().value(key))();
}

double PreferencesService::fontSize() const {
    // Each getter converts value's variant to its C++ type. The value already has the catalog's
    // clamping and default applied.
    return value(QStringLiteral("fontSize")).toDouble();
}
void PreferencesService::setFontSize(double v) {
    // Each setter wraps its argument in a variant and goes through write, so it signals only on an
    // effective change.
    write(QStringLiteral("fontSize"), QVariant::fromValue(v));
}
QString PreferencesService::fontFamily() const {
    return value(QStringLiteral("fontFamily")).toString();
}
void PreferencesService::setFontFamily(const QString& v) {
    write(QStringLiteral("fontFamily"), QVariant::fromValue(v));
}
double PreferencesService::lineHeight() const {
    return value(QStringLiteral("lineHeight")).toDouble();
}
void PreferencesService::setLineHeight(double v) {
    write(QStringLiteral("lineHeight"), QVariant::fromValue(v));
}
qint64 PreferencesService::tabSize() const {
    // Clamped to 2 to 8 by the catalog read.
    return value(QStringLiteral("tabSize")).toLongLong();
}
void PreferencesService::setTabSize(qint64 v) {
    write(QStringLiteral("tabSize"), QVariant::fromValue(v));
}
bool PreferencesService::insertSpaces() const {
    return value(QStringLiteral("insertSpaces")).toBool();
}
void PreferencesService::setInsertSpaces(bool v) {
    write(QStringLiteral("insertSpaces"), QVariant::fromValue(v));
}
bool PreferencesService::wordWrap() const {
    return value(QStringLiteral("wordWrap")).toBool();
}
void PreferencesService::setWordWrap(bool v) {
    write(QStringLiteral("wordWrap"), QVariant::fromValue(v));
}
bool PreferencesService::showLineNumbers() const {
    return value(QStringLiteral("showLineNumbers")).toBool();
}
void PreferencesService::setShowLineNumbers(bool v) {
    write(QStringLiteral("showLineNumbers"), QVariant::fromValue(v));
}
bool PreferencesService::showMinimap() const {
    return value(QStringLiteral("showMinimap")).toBool();
}
void PreferencesService::setShowMinimap(bool v) {
    write(QStringLiteral("showMinimap"), QVariant::fromValue(v));
}
bool PreferencesService::highlightCurrentLine() const {
    return value(QStringLiteral("highlightCurrentLine")).toBool();
}
void PreferencesService::setHighlightCurrentLine(bool v) {
    write(QStringLiteral("highlightCurrentLine"), QVariant::fromValue(v));
}
bool PreferencesService::showIndentGuides() const {
    return value(QStringLiteral("showIndentGuides")).toBool();
}
void PreferencesService::setShowIndentGuides(bool v) {
    write(QStringLiteral("showIndentGuides"), QVariant::fromValue(v));
}
bool PreferencesService::showWhitespace() const {
    return value(QStringLiteral("showWhitespace")).toBool();
}
void PreferencesService::setShowWhitespace(bool v) {
    write(QStringLiteral("showWhitespace"), QVariant::fromValue(v));
}
bool PreferencesService::autoSave() const {
    return value(QStringLiteral("autoSave")).toBool();
}
void PreferencesService::setAutoSave(bool v) {
    write(QStringLiteral("autoSave"), QVariant::fromValue(v));
}
qint64 PreferencesService::autoSaveDelay() const {
    // Clamped to 1 to 60 by the catalog read.
    return value(QStringLiteral("autoSaveDelay")).toLongLong();
}
void PreferencesService::setAutoSaveDelay(qint64 v) {
    write(QStringLiteral("autoSaveDelay"), QVariant::fromValue(v));
}
bool PreferencesService::matchBrackets() const {
    return value(QStringLiteral("matchBrackets")).toBool();
}
void PreferencesService::setMatchBrackets(bool v) {
    write(QStringLiteral("matchBrackets"), QVariant::fromValue(v));
}
bool PreferencesService::autoCloseBrackets() const {
    return value(QStringLiteral("autoCloseBrackets")).toBool();
}
void PreferencesService::setAutoCloseBrackets(bool v) {
    write(QStringLiteral("autoCloseBrackets"), QVariant::fromValue(v));
}
bool PreferencesService::autoIndent() const {
    return value(QStringLiteral("autoIndent")).toBool();
}
void PreferencesService::setAutoIndent(bool v) {
    write(QStringLiteral("autoIndent"), QVariant::fromValue(v));
}
QString PreferencesService::selectedTheme() const {
    return value(QStringLiteral("selectedTheme")).toString();
}
void PreferencesService::setSelectedTheme(const QString& v) {
    write(QStringLiteral("selectedTheme"), QVariant::fromValue(v));
}
bool PreferencesService::showWelcome() const {
    return value(QStringLiteral("showWelcome")).toBool();
}
void PreferencesService::setShowWelcome(bool v) {
    write(QStringLiteral("showWelcome"), QVariant::fromValue(v));
}
bool PreferencesService::reopenFiles() const {
    return value(QStringLiteral("reopenFiles")).toBool();
}
void PreferencesService::setReopenFiles(bool v) {
    write(QStringLiteral("reopenFiles"), QVariant::fromValue(v));
}
bool PreferencesService::confirmClose() const {
    return value(QStringLiteral("confirmClose")).toBool();
}
void PreferencesService::setConfirmClose(bool v) {
    write(QStringLiteral("confirmClose"), QVariant::fromValue(v));
}
QString PreferencesService::terminalShell() const {
    return value(QStringLiteral("terminalShell")).toString();
}
void PreferencesService::setTerminalShell(const QString& v) {
    write(QStringLiteral("terminalShell"), QVariant::fromValue(v));
}
double PreferencesService::terminalFontSize() const {
    // Clamped to 8 to 36 by the catalog read, independently of the editor's fontSize.
    return value(QStringLiteral("terminalFontSize")).toDouble();
}
void PreferencesService::setTerminalFontSize(double v) {
    write(QStringLiteral("terminalFontSize"), QVariant::fromValue(v));
}

QFont PreferencesService::editorFont() const {
    // Both fonts use fontFamily; only the size source differs, so editorFont and terminalFont
    // differ only in pixel size.
    return fontOf(fontFamily(), fontSize());
}

QFont PreferencesService::terminalFont() const {
    return fontOf(fontFamily(), terminalFontSize());
}

QString PreferencesService::indentString() const {
    if (!insertSpaces())
        return QStringLiteral("\t");
    // Clamped here as well as by the catalog read. A tabSize of 4 gives four spaces, and with
    // insertSpaces off the size is ignored.
    return QString(int(std::clamp<qint64>(tabSize(), 2, 8)), QLatin1Char(' '));
}

void PreferencesService::resetToDefaults() {
    // Captures every effective value first, because removing the stored keys is the only change
    // and the signals depend on comparing against these.
    QList<QVariant> before;
    for (const SettingSpec& spec : SettingsCatalog::all())
        before << value(spec.key);
    // All keys are removed before any signal fires, so each slot sees the complete reset.
    for (const SettingSpec& spec : SettingsCatalog::all())
        m_defaults.remove(spec.key);
    for (int i = 0; i < SettingsCatalog::all().size(); ++i) {
        const QString& key = SettingsCatalog::all()[i].key;
        // before was filled in catalog order, and all() has a fixed order, so index i refers to
        // the same setting. Only settings whose effective value moved emit. For example, a stored
        // tabSize of 4 equals the default and stays silent.
        if (value(key) != before[i])
            emit(this->*changeSignals().value(key))();
    }
}

std::optional<QByteArray> PreferencesService::exportSettings() const {
    QJsonObject object;
    for (const SettingSpec& spec : SettingsCatalog::all())
        object.insert(spec.key, QJsonValue::fromVariant(value(spec.key)));
    // Indented output. Integers become JSON numbers, which importSettings accepts back as whole
    // values.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

PreferencesService::ImportResult PreferencesService::importSettings(const QByteArray& data) {
    ImportResult result;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // A parse failure or a non-object returns early, with accepted false and nothing written.
    if (error.error != QJsonParseError::NoError) {
        result.error = QStringLiteral("Not valid JSON: ") + error.errorString();
        return result;
    }
    if (!document.isObject()) {
        result.error = QStringLiteral("The settings must be one JSON object.");
        return result;
    }
    // From here on the import counts as accepted, even if every key is then skipped.
    result.accepted = true;
    const QJsonObject object = document.object();
    // Keys are handled one at a time and each valid one is written immediately, so an import
    // applies partially when only some keys are valid.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const SettingSpec* spec = SettingsCatalog::find(it.key());
        if (!spec) {
            result.skipped << it.key() + QStringLiteral(": unknown setting");
            continue;
        }
        const QJsonValue& v = it.value();
        QVariant accepted;
        switch (spec->type) {
        case SettingType::boolean:
            if (v.isBool())
                accepted = v.toBool();
            break;
        case SettingType::integer:
            // JSON numbers are doubles. Only finite whole values below 2^53 in magnitude are
            // taken, the range where a double holds every integer exactly. For example, 4.0 is
            // accepted as 4, while 4.5 and 1e300 are skipped as the wrong type.
            if (v.isDouble() && std::isfinite(v.toDouble()) && std::trunc(v.toDouble()) == v.toDouble() &&
                std::fabs(v.toDouble()) < 9007199254740992.0)
                accepted = qint64(v.toDouble());
            break;
        case SettingType::number:
            if (v.isDouble() && std::isfinite(v.toDouble()))
                accepted = v.toDouble();
            break;
        case SettingType::text:
            if (v.isString())
                accepted = v.toString();
            break;
        }
        if (!accepted.isValid()) {
            result.skipped << it.key() + QStringLiteral(": wrong type");
            continue;
        }
        // The range is checked here, and out-of-range values are skipped rather than clamped as
        // reads would do. A fontSize of 30 is reported, not stored as 24.
        if (spec->hasRange() &&
            (accepted.toDouble() < spec->minimum || accepted.toDouble() > spec->maximum)) {
            result.skipped << it.key() + QStringLiteral(": out of range");
            continue;
        }
        // write re-reads and emits per key, so each accepted setting signals only if its effective
        // value changed. It is listed in written either way.
        write(spec->key, accepted);
        result.written << spec->key;
    }
    return result;
}
