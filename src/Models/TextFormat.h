#pragma once

#include <QString>
#include <array>

// The line-end choice shown in the status bar; its raw value is the characters themselves.
enum class LineEnding { lf, crlf, cr };

namespace LineEndings {
const std::array<LineEnding, 3>& allCases();
QString rawValue(LineEnding ending); // "\n", "\r\n", "\r"
// `text` with every LF, CR LF and lone CR written as `ending`: what a command puts into a
// document takes the document's breaks. A CR LF pair is one break, so no line is gained or
// lost. Other breaks (U+2028, form feed ...) are characters the user chose and stay.
QString convertBreaks(QStringView text, LineEnding ending);
} // namespace LineEndings

// A text encoding as the platform knows it; enough to tell UTF-8, ASCII and the UTF-16 variants apart.
enum class TextEncoding { utf8, ascii, utf16, utf16BigEndian, utf16LittleEndian, isoLatin1 };

// The status bar's encoding menu entries; the raw value is the label shown.
enum class FileEncoding { utf8, utf16, ascii };

namespace FileEncodings {
const std::array<FileEncoding, 3>& allCases();
QString rawValue(FileEncoding encoding); // "UTF-8", "UTF-16", "ASCII"
FileEncoding from(TextEncoding encoding);
TextEncoding textEncoding(FileEncoding encoding);
} // namespace FileEncodings

// Spaces with a count, or tabs. Two tab styles are equal whatever their count field.
struct IndentStyle {
    enum class Kind { spaces, tabs };
    Kind kind = Kind::spaces;
    int count = 4;

    static IndentStyle spaces(int count) { return {Kind::spaces, count}; }
    static IndentStyle tabs() { return {Kind::tabs, 0}; }

    friend bool operator==(const IndentStyle& a, const IndentStyle& b) {
        if (a.kind != b.kind)
            return false;
        return a.kind == Kind::tabs || a.count == b.count;
    }
};

// A caret position: 1-based line and column, and an offset the editor writes as 0.
struct CursorPosition {
    int line = 1;
    int column = 1;
    int offset = 0;
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

struct TextSelection {
    CursorPosition start;
    CursorPosition end;
    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};
