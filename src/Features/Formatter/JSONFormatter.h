#pragma once

#include <QString>

// Pretty-prints JSON without touching values: numbers and strings are written
// exactly as they appear in the input, object keys are sorted by code point
// (duplicate keys all stay, in their input order), and each nesting level is
// indented by `indent` spaces; a final line break stays. A lone number, string or literal
// comes back unchanged.
namespace JSONFormatter {

// Text that is not JSON comes back unchanged and *error (when given) says why and where;
// otherwise *error is emptied.
QString format(const QString& text, int indent, QString* error);
QString format(const QString& text, int indent = 2);

} // namespace JSONFormatter
