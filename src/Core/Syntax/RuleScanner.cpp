#include "RuleScanner.h"

#include <QChar>
#include <QStringList>
#include <algorithm>

namespace {

// A line break as the patterns know it: "." matches none, "$" matches before each.
bool isLineBreak(char16_t c) {
    return (c >= u'\n' && c <= u'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The character that starts at `i` (a surrogate pair read whole), and its length.
char32_t scannedCharacterAt(QStringView text, qsizetype i, int& length) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    length = 1;
    return c;
}

// The character that ends just before `i`, and its length.
char32_t scannedCharacterBefore(QStringView text, qsizetype i, int& length) {
    const char16_t c = text[i - 1].unicode();
    if (QChar::isLowSurrogate(c) && i >= 2 && text[i - 2].isHighSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(text[i - 2].unicode(), c);
    }
    length = 1;
    return c;
}

bool isScannedWordCharacter(char32_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    return QChar::isLetterOrNumber(c);
}

bool isScannedDigit(char32_t c) {
    if (c < 0x80)
        return c >= u'0' && c <= u'9';
    return QChar::isDigit(c);
}

// A combining mark or a zero-width (non-)joiner: part of the character before it.
bool isJoiningMark(char32_t c) {
    if (c < 0x300)
        return false;
    return c == 0x200C || c == 0x200D || QChar::isMark(c);
}

bool isWordOrJoining(char32_t c) {
    return isScannedWordCharacter(c) || isJoiningMark(c);
}

// What the patterns ask before a word: no word character right before, nor one with one to
// three marks on it.
bool startsWord(QStringView text, qsizetype i) {
    qsizetype at = i;
    for (int marks = 0; marks <= 3 && at > 0; ++marks) {
        int length = 0;
        const char32_t before = scannedCharacterBefore(text, at, length);
        if (isScannedWordCharacter(before))
            return false;
        if (!isJoiningMark(before))
            return true;
        at -= length;
    }
    return true;
}

// What the patterns ask after a word: neither a word character nor a mark follows.
bool endsWord(QStringView text, qsizetype i) {
    if (i >= text.size())
        return true;
    int length = 0;
    return !isWordOrJoining(scannedCharacterAt(text, i, length));
}

// The end of the run of characters from `i` for which `keep` holds.
template <typename Keep> qsizetype runEnd(QStringView text, qsizetype i, Keep keep) {
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            if (!keep(char32_t(c)))
                break;
            ++i;
            continue;
        }
        int length = 0;
        if (!keep(scannedCharacterAt(text, i, length)))
            break;
        i += length;
    }
    return i;
}

} // namespace

std::shared_ptr<const RuleScanner> RuleScanner::forWords(const QStringList& words) {
    if (words.isEmpty() || words.size() > 255)
        return {};
    auto scanner = std::shared_ptr<RuleScanner>(new RuleScanner(Shape::words));
    for (const QString& word : words) {
        const bool ascii = std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (word.isEmpty() || word.size() > longestWord || !ascii ||
            runEnd(word, 0, isScannedWordCharacter) != word.size())
            return {};
        const auto index = std::size_t(word.front().unicode()) * (longestWord + 1) + std::size_t(word.size());
        scanner->m_byStartAndLength[index].push_back(std::uint8_t(scanner->m_words.size()));
        scanner->m_words.push_back(word);
    }
    return scanner;
}

bool RuleScanner::isListed(QStringView word) const {
    const char16_t first = word.front().unicode();
    if (first >= 0x80 || word.size() > longestWord)
        return false;
    for (const std::uint8_t index :
         m_byStartAndLength[std::size_t(first) * (longestWord + 1) + std::size_t(word.size())]) {
        if (m_words[index] == word)
            return true;
    }
    return false;
}

std::shared_ptr<const RuleScanner> RuleScanner::forNumbers() {
    return std::shared_ptr<RuleScanner>(new RuleScanner(Shape::number));
}

std::shared_ptr<const RuleScanner> RuleScanner::forLineComment(const QString& marker) {
    if (marker.isEmpty())
        return nullptr;
    auto scanner = std::shared_ptr<RuleScanner>(new RuleScanner(Shape::lineComment));
    scanner->m_marker = marker;
    return scanner;
}

std::shared_ptr<const RuleScanner> RuleScanner::forQuoted(QChar quote) {
    if (quote == u'\\' || isLineBreak(quote.unicode()))
        return nullptr;
    auto scanner = std::shared_ptr<RuleScanner>(new RuleScanner(Shape::quoted));
    scanner->m_quote = quote.unicode();
    return scanner;
}

bool RuleScanner::next(QStringView text, qsizetype from, Range& range) const {
    switch (m_shape) {
    case Shape::words:
        return nextWord(text, from, range);
    case Shape::number:
        return nextNumber(text, from, range);
    case Shape::lineComment:
        return nextLineComment(text, from, range);
    case Shape::quoted:
        return nextQuoted(text, from, range);
    }
    return false;
}

bool RuleScanner::nextLineComment(QStringView text, qsizetype from, Range& range) const {
    const qsizetype start = text.indexOf(m_marker, std::max<qsizetype>(from, 0));
    if (start < 0)
        return false;
    qsizetype end = start + m_marker.size();
    while (end < text.size() && !isLineBreak(text[end].unicode()))
        ++end;
    range = {start, end};
    return true;
}

bool RuleScanner::nextQuoted(QStringView text, qsizetype from, Range& range) const {
    const qsizetype n = text.size();
    qsizetype start = text.indexOf(QChar(m_quote), std::max<qsizetype>(from, 0));
    while (start >= 0) {
        qsizetype i = start + 1;
        for (; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c == m_quote) {
                range = {start, i + 1};
                return true;
            }
            if (c == u'\\') {
                if (i + 1 < n && !isLineBreak(text[i + 1].unicode())) {
                    ++i; // the escaped character (a low surrogate after it is no quote either)
                    continue;
                }
                break; // a backslash before a line break or at the end escapes nothing
            }
        }
        // No string starts here. Nor at any quote up to where this one stopped: from each, the
        // scan meets the same characters in the same state, and stops there too.
        if (i >= n)
            return false;
        start = text.indexOf(QChar(m_quote), i + 1);
    }
    return false;
}

bool RuleScanner::nextWord(QStringView text, qsizetype from, Range& range) const {
    qsizetype i = from;
    const qsizetype n = text.size();
    while (i < n) {
        // Skip to the next word character.
        const char16_t c = text[i].unicode();
        int length = 1;
        const bool word = c < 0x80 ? isScannedWordCharacter(c)
                                   : isScannedWordCharacter(scannedCharacterAt(text, i, length));
        if (!word) {
            i += length;
            continue;
        }
        // A run of word characters: only its first one can start a listed word (inside the
        // run a word character stands before), and only the whole run can be one (a shorter
        // word would be followed by a word character).
        const qsizetype start = i;
        const qsizetype end = runEnd(text, i, isScannedWordCharacter);
        i = end;
        if (isListed(text.sliced(start, end - start)) && endsWord(text, end) && startsWord(text, start)) {
            range = {start, end};
            return true;
        }
    }
    return false;
}

bool RuleScanner::nextNumber(QStringView text, qsizetype from, Range& range) const {
    qsizetype i = from;
    const qsizetype n = text.size();
    while (i < n) {
        const char16_t c = text[i].unicode();
        int length = 1;
        const char32_t character = c < 0x80 ? char32_t(c) : scannedCharacterAt(text, i, length);
        if (!isScannedDigit(character)) {
            i += length;
            continue;
        }
        const qsizetype start = i;
        const qsizetype digitsEnd = runEnd(text, i, isScannedDigit);
        if (!startsWord(text, start)) {
            // Digits inside a word; what follows them is looked at afresh.
            i = digitsEnd;
            continue;
        }
        // After the digits, in the pattern's order: a dot and more digits that end a word; a
        // dot before a word character; the digits alone where a word ends.
        if (digitsEnd < n && text[digitsEnd] == u'.' && digitsEnd + 1 < n) {
            int nextLength = 0;
            const char32_t after = scannedCharacterAt(text, digitsEnd + 1, nextLength);
            if (isScannedDigit(after)) {
                const qsizetype fractionEnd = runEnd(text, digitsEnd + 1, isScannedDigit);
                if (endsWord(text, fractionEnd)) {
                    range = {start, fractionEnd};
                    return true;
                }
            }
            if (isScannedWordCharacter(after)) {
                range = {start, digitsEnd + 1};
                return true;
            }
        }
        if (endsWord(text, digitsEnd)) {
            range = {start, digitsEnd};
            return true;
        }
        i = digitsEnd;
    }
    return false;
}
