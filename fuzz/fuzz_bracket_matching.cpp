// The bracket search that jumps between partners finds what a walk over every character
// finds, and never walks past the match.
#include "Core/Editor/Extended/BracketMatching.h"
#include "FuzzSupport.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

// Walks one character at a time from the bracket before the caret, counting nested brackets of the
// same kind, and returns the partner's index or -1.
int reference(QStringView text, int caret) {
    // Only carets 1 through size have a character before them to match.
    if (caret <= 0 || caret > text.size())
        return -1;
    const QString openers = QStringLiteral("([{");
    const QString closers = QStringLiteral(")]}");
    const QChar bracket = text[caret - 1];
    int depth = 1;
    // Only the same kind nests, so in "([)" the parenthesis still matches.
    if (const qsizetype kind = openers.indexOf(bracket); kind >= 0) {
        for (qsizetype i = caret; i < text.size(); ++i) {
            if (text[i] == bracket)
                ++depth;
            else if (text[i] == closers[kind] && --depth == 0)
                return int(i);
        }
    } else if (const qsizetype kind = closers.indexOf(bracket); kind >= 0) {
        // A closer searches backwards, starting just left of itself.
        for (qsizetype i = caret - 2; i >= 0; --i) {
            if (text[i] == bracket)
                ++depth;
            else if (text[i] == openers[kind] && --depth == 0)
                return int(i);
        }
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes 0 and 1 pick the caret, the rest is the text.
    if (size < 2)
        return 0;
    const QString text = fuzzsupport::textFrom(data, size, 2);
    // The caret can reach size+1, so the out-of-range refusal is exercised too.
    const int caret = (data[0] | data[1] << 8) % int(text.size() + 2);
    qsizetype scanned = -1;
    const int match = BracketMatching::matchingBracket(text, caret, &scanned);
    if (match != reference(text, caret))
        abort();
    if (scanned < 0 || scanned > text.size())
        abort();
    // Characters walked: an opener at caret 2 matched at index 5 walks indexes 2 to 5, that is
    // 5+1-2 = 4.
    if (match >= 0 && scanned != (match >= caret ? match + 1 - caret : caret - 1 - match))
        abort();
    return 0;
}
