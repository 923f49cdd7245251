/*
 * Splits and counts lines with CR LF as one break and every other break character as one. It also
 * decodes strict UTF-8, repairs lone surrogates and builds plain tooltips. splitLinesKeepingBreaks
 * and lineCount follow the same break rules as lineBreakLength, so a count always equals the
 * number of pieces split out.
 */
#include "TextUtilities.h"

#include "Services/PlainLine.h"

#include <QStringDecoder>
#include <QTextDocument>

namespace TextUtilities {

int lineBreakLength(QStringView text, qsizetype pos) {
    if (pos < 0 || pos >= text.size() || !isLineBreak(text[pos]))
        return 0;
    // A CR joins only the LF right after it, so "\r\r\n" is a lone CR followed by one CR LF.
    if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')
        return 2;
    return 1;
}

QList<LineWithBreak> splitLinesKeepingBreaks(QStringView text) {
    QList<LineWithBreak> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const int len = isLineBreak(text[i]) ? lineBreakLength(text, i) : 0;
        if (len == 0) {
            ++i;
            continue;
        }
        // Each break closes the line before it: "a\r\nb" first gives {"a", "\r\n"}, and the loop
        // then moves on past both characters.
        lines.append({text.mid(start, i - start), text.mid(i, len)});
        i += len;
        start = i;
    }
    // The last line is always appended, even when empty, so "" gives one line and "a\n" gives two.
    lines.append({text.mid(start), QStringView()});
    return lines;
}

QList<QStringView> splitLines(QStringView text) {
    QList<QStringView> out;
    const auto lines = splitLinesKeepingBreaks(text);
    out.reserve(lines.size());
    for (const auto& l : lines)
        out.append(l.text);
    return out;
}

QStringView finalLineBreak(QStringView text) {
    if (text.isEmpty() || !isLineBreak(text.back()))
        return {};
    // Checked before the one-character case so that a closing CR LF comes back whole, not as its
    // LF alone.
    if (text.endsWith(u"\r\n"))
        return text.right(2);
    return text.right(1);
}

qsizetype lineCount(QStringView text) {
    qsizetype count = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isLineBreak(text[i]))
            continue;
        ++count;
        // Skips the LF of a CR LF so the pair adds one line, matching lineBreakLength.
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
    }
    return count;
}

std::optional<QString> decodeUtf8Strict(const QByteArray& bytes, QString* error) {
    // ConvertInitialBom keeps a leading byte-order mark in the text as U+FEFF instead of dropping
    // it, so writing the text back gives the same bytes.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        if (error)
            *error = QStringLiteral("the file is not valid UTF-8");
        return std::nullopt;
    }
    return text;
}

QString replaceLoneSurrogates(QString text) {
    const qsizetype n = text.size();
    QChar* d = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is a valid pair, and both are passed over.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            // Taken only once a lone surrogate turns up, so text without one never calls data(),
            // which detaches a shared QString.
            if (!d)
                d = text.data();
            d[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return text;
}

QString plainToolTip(const QString& text) {
    const QString line = PlainLine::from(text);
    // Only text that Qt would take for rich text is escaped into preformatted markup; any other
    // text stays as the plain line.
    return Qt::mightBeRichText(line) ? Qt::convertFromPlainText(line, Qt::WhiteSpacePre) : line;
}

} // namespace TextUtilities
