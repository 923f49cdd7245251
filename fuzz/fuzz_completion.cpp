// The completion's pure steps: the word before the caret stays inside the text, within the
// limit and off surrogate halves; suggestions all start with the word; a snippet's expansion
// keeps every line break and never makes a lone surrogate.
#include "Core/Editor/Extended/CompletionTables.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

using fuzzsupport::breakUnits;
using fuzzsupport::check;

namespace {

bool hasLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
            return true;
        if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0 picks the language, bytes 1 and 2 the caret, byte 3 the limit; the rest is text.
    if (size < 4)
        return 0;
    const QString text = fuzzsupport::textFrom(data, size, 4);
    const int caret = (data[1] | data[2] << 8) % int(text.size() + 1);
    const int limit = data[3] % 40;
    const int start = CompletionTables::wordStart(text, caret, limit);
    check(start == -1 || (start <= caret && caret - start <= limit));
    if (start >= 0) {
        const QString word = text.mid(start, caret - start);
        for (QChar c : word)
            check(!c.isSurrogate());
        const auto& languages = Languages::allCases();
        const Language language = languages.at(data[0] % languages.size());
        const QList<CompletionItem> items = CompletionTables::suggestions(word, language);
        check(items.size() <= 15);
        for (const CompletionItem& item : items)
            check(item.text.toLower().startsWith(word.toLower()));
    }
    const QString expanded = CompletionTables::expandSnippet(text);
    check(expanded.size() <= text.size());
    check(breakUnits(expanded) == breakUnits(text));
    check(hasLoneSurrogate(text) || !hasLoneSurrogate(expanded));
    return 0;
}
