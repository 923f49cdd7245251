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
