#include "XMLFormatter.h"

namespace XMLFormatter {

QString format(const QString& text, int indent) {
    return basicFormat(text, indent);
}

QString basicFormat(const QString& text, int) {
    return text;
}

} // namespace XMLFormatter
