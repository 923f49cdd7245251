#include "JSONFormatter.h"

namespace JSONFormatter {

QString format(const QString& text, int) {
    return text;
}

} // namespace JSONFormatter
