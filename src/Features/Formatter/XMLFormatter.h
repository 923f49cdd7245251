#pragma once

#include <QString>

// Pretty-prints XML. A document the XML reader accepts as well-formed is laid out anew
// where its content is only elements, comments and instructions, with `indent` spaces
// per level; everything else (text, CDATA, comments, instructions, the DOCTYPE with its
// internal subset, entity references, attributes) is kept exactly as written, so no text
// of the document changes and formatting twice changes nothing more. No DTD or entity is
// ever loaded or expanded into the result. A final line break stays.
namespace XMLFormatter {

// Text that is not well-formed comes back unchanged and *error (when given) says why;
// otherwise *error is emptied.
QString format(const QString& text, int indent, QString* error);
QString format(const QString& text, int indent = 2);

// The fallback re-indenter: one tag or text run per line, nested by depth.
QString basicFormat(const QString& text, int indent = 2);

} // namespace XMLFormatter
