// The XML formatter and its fallback re-indenter must never crash, whatever the text.
#include "Features/Formatter/XMLFormatter.h"

#include <QString>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int indent = data[0] % 5;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    (void)XMLFormatter::format(text, indent);
    (void)XMLFormatter::basicFormat(text, indent);
    return 0;
}
