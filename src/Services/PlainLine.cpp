/*
 * Turns outside text into one line, reading it one code point at a time through codePointAt so
 * that a surrogate pair is judged and copied whole. from() turns each run of controls and
 * separators into one pending space. That space is written only in front of the next kept
 * character. Format characters and unpaired surrogates are dropped. Rules can also drop
 * blank-drawn characters, limit runs of combining marks and replace quotation marks.
 */
#include "PlainLine.h"

namespace PlainLine {

namespace {

bool isCombiningMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// What stands between words: it never shows as itself on one line.
bool separatesWords(QChar::Category category) {
    return category == QChar::Other_Control || category == QChar::Separator_Space ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

} // namespace

std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype i) {
    const QChar c = text[i];
    // An unpaired high surrogate, or one at the very end, yields only itself with one unit.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    return {c.unicode(), 1};
}

bool isBlank(char32_t c) {
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x2800 || c == 0x3164 || c == 0xFFA0 ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isQuotationMark(char32_t c) {
    switch (c) {
    case u'"':
    case 0xAB:
    case 0xBB:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
    case 0x301D:
    case 0x301E:
    case 0x301F:
    case 0xFF02:
        return true;
    default:
        return false;
    }
}

QString from(QStringView text, const Rules& rules) {
    QString line;
    bool pendingSpace = false;
    int marksInRow = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [c, units] = codePointAt(text, i);
        const QStringView unit = text.mid(i, units);
        i += units;
        const QChar::Category category = QChar::category(c);
        if (separatesWords(category)) {
            // Separators before the first kept character leave no space, so "\t a" gives "a".
            pendingSpace = !line.isEmpty();
            continue;
        }
        if (category == QChar::Other_Format || category == QChar::Other_Surrogate ||
            (rules.dropBlank && isBlank(c)))
            continue;
        if (rules.combiningMarksInRow > 0) {
            // Separators and dropped characters never reach this line, so they do not reset the
            // count. With a limit of 2, a base letter followed by three marks keeps only the first
            // two marks.
            marksInRow = isCombiningMark(c) ? marksInRow + 1 : 0;
            if (marksInRow > rules.combiningMarksInRow)
                continue;
        }
        // The space is written only before a kept character, so trailing separators add nothing.
        // "a \n b " gives "a b".
        if (pendingSpace)
            line += u' ';
        pendingSpace = false;
        if (rules.quotationMarksAs && isQuotationMark(c))
            line += *rules.quotationMarksAs;
        else
            line += unit;
    }
    return line;
}

} // namespace PlainLine
