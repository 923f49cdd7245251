#pragma once

#include <QString>

// Pretty-prints JSON without touching values: numbers and strings are written
// exactly as they appear in the input, object keys are sorted by code point
// (duplicate keys all stay, in their input order), and each nesting level is
// indented by `indent` spaces. Text that is not a JSON object or array comes back unchanged.
namespace JSONFormatter {

QString format(const QString& text, int indent = 2);

} // namespace JSONFormatter
