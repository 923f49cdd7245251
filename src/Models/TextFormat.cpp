/*
 * Gives line endings and encoding menu entries their raw values and maps between the menu's
 * encodings and the platform's. convertBreaks() copies the text between breaks in slices and
 * writes the wanted break in place of each LF, CR LF or lone CR.
 */
#include "TextFormat.h"

namespace LineEndings {
const std::array<LineEnding, 3>& allCases() {
    static const std::array<LineEnding, 3> cases = {LineEnding::lf, LineEnding::crlf, LineEnding::cr};
    return cases;
}
QString rawValue(LineEnding ending) {
    switch (ending) {
    case LineEnding::lf:
        return QStringLiteral("\n");
    case LineEnding::crlf:
        return QStringLiteral("\r\n");
    case LineEnding::cr:
        return QStringLiteral("\r");
    }
    return {};
}
QString convertBreaks(QStringView text, LineEnding ending) {
    const QString wanted = rawValue(ending);
    QString out;
    // CR LF output adds one unit per converted LF; the extra size / 16 is only a first capacity,
    // and append grows past it.
    out.reserve(text.size() + (ending == LineEnding::crlf ? text.size() / 16 : 0));
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        // A CR directly before an LF is one break: for "a\r\nb" to LF, i = 1 takes two units,
        // copied becomes 3, and the result is "a\nb".
        const qsizetype length = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
        out.append(text.sliced(copied, i - copied));
        out.append(wanted);
        i += length - 1;
        copied = i + 1;
    }
    // copied stays 0 only when no break was found; the text is then returned as it is.
    if (copied == 0)
        return text.toString();
    out.append(text.sliced(copied));
    return out;
}
} // namespace LineEndings

namespace FileEncodings {
const std::array<FileEncoding, 3>& allCases() {
    static const std::array<FileEncoding, 3> cases = {FileEncoding::utf8, FileEncoding::utf16,
                                                      FileEncoding::ascii};
    return cases;
}
QString rawValue(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::utf8:
        return QStringLiteral("UTF-8");
    case FileEncoding::utf16:
        return QStringLiteral("UTF-16");
    case FileEncoding::ascii:
        return QStringLiteral("ASCII");
    }
    return {};
}
// UTF-8, ISO Latin 1 and any other encoding show as the UTF-8 entry.
FileEncoding from(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::utf16:
    case TextEncoding::utf16BigEndian:
    case TextEncoding::utf16LittleEndian:
        return FileEncoding::utf16;
    case TextEncoding::ascii:
        return FileEncoding::ascii;
    default:
        return FileEncoding::utf8;
    }
}
// The UTF-16 entry gives plain UTF-16, so a byte order is not kept through from() and back.
TextEncoding textEncoding(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::utf16:
        return TextEncoding::utf16;
    case FileEncoding::ascii:
        return TextEncoding::ascii;
    case FileEncoding::utf8:
        return TextEncoding::utf8;
    }
    return TextEncoding::utf8;
}
} // namespace FileEncodings
