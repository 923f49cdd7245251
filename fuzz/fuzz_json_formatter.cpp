// The JSON formatter must never crash, and what it formats must format to itself.
#include "Features/Formatter/JSONFormatter.h"
#include "FuzzSupport.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int indent = data[0] % 5;
    const QString text = fuzzsupport::textFrom(data, size, 1);
    const QString once = JSONFormatter::format(text, indent);
    if (once != text && JSONFormatter::format(once, indent) != once)
        abort();
    return 0;
}
