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

// Unicode's Default_Ignorable_Code_Point: characters a renderer draws as nothing when it has no
// glyph for them (joiners, variation selectors, fillers, tag characters, and the code points
// kept unassigned for more of them).
bool isDefaultIgnorable(char32_t c);

// The one rule for what outside text may show as itself: a character is visible when its general
// category is a letter, mark, number, punctuation or symbol (or it is the plain space) and it is
// not default-ignorable. Controls, format characters, surrogates, private-use and unassigned code
// points, line and paragraph separators and spaces other than U+0020 are not.
bool isVisible(char32_t c);

struct Rules {
    // Also drop the visible characters that are drawn blank (see isBlank).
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
// every other character that is not visible (see isVisible: bidirectional controls, zero-width
// and default-ignorable characters, tag characters, private-use and unassigned code points,
// lone surrogates) is dropped; `rules` say what else changes.
QString from(QStringView text, const Rules& rules = {});

} // namespace PlainLine
