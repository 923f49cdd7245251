#pragma once

#include <QString>

// Pretty-prints XML. A document the XML reader accepts is written again with
// `indent` spaces per level; comments, processing instructions, CDATA and text
// are kept, and elements with mixed content are written as they were. Anything
// the reader rejects, and any document whose entities it would not keep (an
// internal DTD subset, undeclared or external entity references), goes to
// basicFormat instead. No DTD or external entity is ever loaded.
namespace XMLFormatter {

QString format(const QString& text, int indent = 2);

// The fallback re-indenter: one tag or text run per line, nested by depth.
QString basicFormat(const QString& text, int indent = 2);

} // namespace XMLFormatter
