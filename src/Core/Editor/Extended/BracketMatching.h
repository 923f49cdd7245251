#pragma once

#include <QStringView>

namespace BracketMatching {

// The other bracket of a pair ((), [] and {}); a null character for anything else.
QChar partner(QChar c);

// Position of the bracket matching the one just before `caret` ((), [] and {} only, depth
// counted, every other character ignored), or -1 when there is none or no bracket there.
// The scan goes outward from the caret and stops at the match; *scanned gets the number of
// characters it walked over.
int matchingBracket(QStringView text, int caret, qsizetype* scanned = nullptr);

} // namespace BracketMatching
