#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace TextUtilities {

// Line breaks are U+000A..U+000D, U+0085, U+2028 and U+2029; CR LF counts as one.
inline bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Whether a byte of UTF-8 continues a sequence (10xxxxxx) rather than starting one.
inline bool isUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The value of an ASCII hexadecimal digit, or -1 for any other character.
inline int hexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Length of the line break starting at `pos` (0 when there is none; 2 for CR LF).
int lineBreakLength(QStringView text, qsizetype pos);

// The lines of `text` without their breaks. "a\n" gives {"a", ""}; "" gives {""}.
QList<QStringView> splitLines(QStringView text);

// One line and the break that ended it (empty for the last line).
struct LineWithBreak {
    QStringView text;
    QStringView lineBreak;
};
QList<LineWithBreak> splitLinesKeepingBreaks(QStringView text);

// The line break that ends `text` (CR LF as one), or an empty view.
QStringView finalLineBreak(QStringView text);

// Number of lines as splitLines counts them.
qsizetype lineCount(QStringView text);

// Strict UTF-8: returns the text, or nothing when the bytes are not valid UTF-8
// (then *error says where). A leading byte-order mark is kept as U+FEFF.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes, QString* error = nullptr);

// Replaces each lone UTF-16 surrogate with U+FFFD, keeping the length.
QString replaceLoneSurrogates(QString text);

// A tooltip that shows outside text (a file, theme or branch name, a URL, a commit subject)
// as one plain line (PlainLine::from: no direction controls that reorder it, no line breaks):
// text that Qt would take for markup ("<b>", "<img src=…>") becomes markup that shows it
// literally. Every tooltip fed by outside text goes through this.
QString plainToolTip(const QString& text);

} // namespace TextUtilities
