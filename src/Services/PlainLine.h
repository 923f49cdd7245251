#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// Text from outside (a link's fields, a lesson's title, a variable's name) made one plain line
// for a label or a question. It is read by code point, so characters beyond the first plane
// (tag characters, emoji) are judged and kept whole.
namespace PlainLine {

// The code point at `i` and how many UTF-16 units it takes; a lone surrogate stands for itself.
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype i);

// Letters and marks that are drawn blank although they are neither spaces nor format
// characters: the combining grapheme joiner, the Hangul fillers, the braille blank and the
// variation selectors.
bool isBlank(char32_t c);

// Whether `c` is one of the text's own quotation marks (straight, curly, guillemets, CJK).
bool isQuotationMark(char32_t c);

struct Rules {
    // Also drop the characters that are drawn blank (see isBlank).
    bool dropBlank = false;
    // Keep at most this many combining marks in a row: a pile of them is drawn over the lines
    // around it. 0 keeps them all.
    int combiningMarksInRow = 0;
    // What the text's own quotation marks become, so the line can be set in quotation marks of
    // its own; none keeps them.
    std::optional<QChar> quotationMarksAs;
};

// `text` as one line: line breaks (U+0085, U+2028 and U+2029 too), tabs, other control
// characters and spaces of every kind become one space between words, none at either end;
// format characters (bidirectional controls, zero-width spaces, tag characters) and lone
// surrogates are dropped; `rules` say what else changes.
QString from(QStringView text, const Rules& rules = {});

} // namespace PlainLine
