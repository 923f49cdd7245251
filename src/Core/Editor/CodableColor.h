#pragma once

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <optional>

// A theme colour as four components, nominally 0 to 1. The stored values are
// never clamped: a theme file may ask for 2.0 or -1 and gets exactly that back.
struct CodableColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // "#RRGGBB" (white space around it and any "#" ignored); text that does not
    // start with hexadecimal digits gives opaque black. Bits above 24 are ignored.
    static CodableColor fromHex(QStringView hex);

    // The colour to paint with. Components outside 0..1 become an extended-range
    // colour; only alpha is brought into 0..1, because QColor rejects anything else.
    QColor toQColor() const;

    // {"red", "green", "blue", "alpha"}, the format of theme files.
    QJsonObject toJson() const;
    // Strict: all four keys must be numbers; other keys are ignored. On failure
    // *error names what is wrong.
    static std::optional<CodableColor> fromJson(const QJsonValue& value, QString* error = nullptr);

    friend bool operator==(const CodableColor&, const CodableColor&) = default;
};

size_t qHash(const CodableColor& color, size_t seed = 0) noexcept;
