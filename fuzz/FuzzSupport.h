#pragma once

#include <QString>
#include <QStringView>
#include <cstdlib>

// Small checks the fuzz targets share.
namespace fuzzsupport {

// Stops the run (libFuzzer keeps the input) when a property does not hold.
inline void check(bool ok) {
    if (!ok)
        abort();
}

// The line-break characters of `text`, in order: what an edit that keeps every break
// must leave exactly as it was.
inline QString breakUnits(QStringView text) {
    QString out;
    for (QChar c : text) {
        if ((c.unicode() >= 0x0A && c.unicode() <= 0x0D) || c.unicode() == 0x85 || c.unicode() == 0x2028 ||
            c.unicode() == 0x2029)
            out += c;
    }
    return out;
}

} // namespace fuzzsupport
