#pragma once

#include <QStringView>

namespace BracketMatching {

// Position of the bracket matching the one just before `caret` ((), [] and {} only, depth
// counted, every other character ignored), or -1 when there is none or no bracket there.
int matchingBracket(QStringView text, int caret);

} // namespace BracketMatching
