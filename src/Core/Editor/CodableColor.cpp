/*
 * Converts theme colours between hex text, JSON objects and QColor, and hashes them. fromHex folds
 * hex digits into a 64-bit value and keeps its low 24 bits as red, green and blue. fromJson needs
 * all four components. toQColor swaps non-finite components for defaults and clamps only alpha.
 */
#include "CodableColor.h"

#include "Services/TextUtilities.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

using TextUtilities::hexDigitValue;

CodableColor CodableColor::fromHex(QStringView hex) {
    QString digits = hex.trimmed().toString();
    digits.remove(u'#');
    // Read like a scanner reads a hexadecimal number: skip leading white space, an optional "0x",
    // then digits up to the first other character.
    qsizetype i = 0;
    while (i < digits.size() && digits.at(i).isSpace())
        ++i;
    // "0x" is skipped only when a hex digit follows it, so "0x" alone reads its "0" as a digit,
    // stops at "x" and gives black.
    if (i + 2 < digits.size() && digits.at(i) == u'0' &&
        (digits.at(i + 1) == u'x' || digits.at(i + 1) == u'X') &&
        hexDigitValue(digits.at(i + 2).unicode()) >= 0)
        i += 2;
    quint64 value = 0;
    for (; i < digits.size(); ++i) {
        const int d = hexDigitValue(digits.at(i).unicode());
        if (d < 0)
            break;
        // A number too large for 64 bits reads as the largest value, as a scanner gives it.
        value = (value >> 60) != 0 ? ~quint64(0) : (value << 4) | quint64(d);
    }
    // Only the low 24 bits count. For example, "#FF8000" gives red 1.0, green 128/255 and blue 0.
    // "FFF" reads as 0x000FFF: red 0, green 15/255, blue 1.0.
    return {double((value >> 16) & 0xFF) / 255.0, double((value >> 8) & 0xFF) / 255.0,
            double(value & 0xFF) / 255.0, 1.0};
}

QColor CodableColor::toQColor() const {
    // Non-finite values cannot be painted; they read as 0 (alpha as opaque).
    auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
    // A NaN alpha first becomes 1.0; then 1.5 clamps to 1 and -0.2 to 0.
    const double a = std::clamp(finite(alpha, 1.0), 0.0, 1.0);
    return QColor::fromRgbF(float(finite(red, 0)), float(finite(green, 0)), float(finite(blue, 0)), float(a));
}

QJsonObject CodableColor::toJson() const {
    return QJsonObject{{"red", red}, {"green", green}, {"blue", blue}, {"alpha", alpha}};
}

std::optional<CodableColor> CodableColor::fromJson(const QJsonValue& value, QString* error) {
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("a colour is not an object");
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    CodableColor color;
    // Keys are checked in this order, so the first missing or non-numeric key names the error. On
    // success all four defaults are overwritten.
    const std::pair<const char*, double*> fields[] = {
        {"red", &color.red}, {"green", &color.green}, {"blue", &color.blue}, {"alpha", &color.alpha}};
    for (const auto& [key, target] : fields) {
        const auto it = object.constFind(QLatin1String(key));
        if (it == object.constEnd()) {
            if (error)
                *error = QStringLiteral("missing key \"%1\"").arg(QLatin1String(key));
            return std::nullopt;
        }
        // A string such as "0.5" is rejected, not converted.
        if (!it->isDouble()) {
            if (error)
                *error = QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key));
            return std::nullopt;
        }
        *target = it->toDouble();
    }
    return color;
}

// Hashes all four components, the same fields the defaulted operator== compares.
size_t qHash(const CodableColor& color, size_t seed) noexcept {
    return qHashMulti(seed, color.red, color.green, color.blue, color.alpha);
}
