#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The extended editor's line commands and typed pairs as pure functions over a text and
// its selection. Line breaks are the whole line-break set, a CR LF pair being one break;
// positions are UTF-16 offsets into the text.
namespace LineCommands {

struct Selection {
    int anchor = 0;
    int position = 0;
    int start() const { return std::min(anchor, position); }
    int end() const { return std::max(anchor, position); }
};

// Replace [from, from + removed) with `inserted`, then select `after` (positions in the
// edited text). A command that only selects has removed == 0 and no inserted text.
struct TextEdit {
    int from = 0;
    int removed = 0;
    QString inserted;
    Selection after;
};

// The whole lines the selection touches, with the last one's break: [start, end).
// A non-empty selection ending at a line start leaves that line out.
struct Range {
    int start = 0;
    int end = 0;
};
Range lineRange(QStringView text, Selection selection);

// Length of the line break starting at text[pos] (2 for CR LF, 0 when none starts there).
int breakLengthAt(QStringView text, int pos);

// Adds "// " before the first non-whitespace character of the line range (caret after
// it), or removes the marker the range begins with after its blanks ("// ", else "//").
// A removal that would join a lone CR and a line feed into one break does nothing.
std::optional<TextEdit> toggleComment(QStringView text, Selection selection);
// Removes four leading spaces, else a leading tab, from the line range's first line
// (nothing, as above, when that would join a CR and a line feed).
std::optional<TextEdit> decreaseIndent(QStringView text, Selection selection);
// Four spaces at the line range's start, caret after them.
TextEdit increaseIndent(QStringView text, Selection selection);
// A copy of the line range (breaks and all) after it, caret after the copy; a last line
// without a break gets the text's first break (a line feed in a text without one) before
// its copy. No insertion joins a lone CR and a line feed into one break.
TextEdit duplicateLines(QStringView text, Selection selection);
// Selects the line range.
TextEdit selectLines(QStringView text, Selection selection);
// The closer typed with `opener` ("(", "[", "{", '"', "'"), none for other characters.
std::optional<QChar> closerFor(QChar opener);
// The selection replaced by opener and closer, caret between them.
TextEdit typePair(QStringView text, Selection selection, QChar opener, QChar closer);

// `text` with the edit applied.
QString applied(QStringView text, const TextEdit& edit);

} // namespace LineCommands
