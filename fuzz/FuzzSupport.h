#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Small checks the fuzz targets share.
namespace fuzzsupport {

// Stops the run (libFuzzer keeps the input) when a property does not hold.
inline void check(bool ok) {
    if (!ok)
        abort();
}

// The one application object of a fuzz target, made on its first call and kept for the run;
// widgets and fonts work without a display.
template <typename Application> Application& application() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static Application app(argc, argv);
    check(offscreen);
    return app;
}

// The fuzz input from byte `skip` on, read as UTF-8 (bytes before it pick the options).
inline QString textFrom(const uint8_t* data, size_t size, size_t skip = 0) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data + skip), qsizetype(size - skip));
}

inline bool isBreakUnit(QChar c) {
    return (c.unicode() >= 0x0A && c.unicode() <= 0x0D) || c.unicode() == 0x85 || c.unicode() == 0x2028 ||
           c.unicode() == 0x2029;
}

// The line-break characters of `text`, in order: what an edit that keeps every break
// must leave exactly as it was.
inline QString breakUnits(QStringView text) {
    QString out;
    for (QChar c : text) {
        if (isBreakUnit(c))
            out += c;
    }
    return out;
}

// Line breaks as a reader counts them: a CR LF pair is one.
inline int breakCount(QStringView text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isBreakUnit(text[i]))
            continue;
        ++count;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return count;
}

inline QString withoutBreaks(QStringView text) {
    QString out;
    for (QChar c : text) {
        if (!isBreakUnit(c))
            out += c;
    }
    return out;
}

} // namespace fuzzsupport
