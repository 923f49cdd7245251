#pragma once

#include <QStringView>
#include <QTextCharFormat>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// The characters a line ended with in the user's text. A QTextDocument keeps every line
// as a block and forgets what broke it (CR LF, CR, U+2028 ... all become one separator),
// so each separator carries its kind in its character format; undo restores that format
// together with the separator, so the kinds survive undo and redo too.
enum class LineBreakKind : quint8 {
    lf, // also what a typed Return inserts
    crlf,
    cr,
    lineSeparator,      // U+2028
    paragraphSeparator, // U+2029
    nextLine,           // U+0085
    verticalTab,
    formFeed,
    frameStart, // U+FDD0 and U+FDD1 are separators to QTextDocument too
    frameEnd,
    // No break at all: a very long line is laid out in pieces of a few thousand characters
    // (one block each), since the text layout shapes a whole block on every change.
    piece,
};

namespace LineBreakBridge {

QStringView breakText(LineBreakKind kind);

// The line break starting at text[pos] and its length (0 when there is none there).
// Covers every break of the line-break set plus the two QTextDocument frame characters.
int breakAt(QStringView text, qsizetype pos, LineBreakKind* kind = nullptr);

// The line breaks in `text`, as breakAt() finds them (a CR LF is one), counted fast, and
// those of them that the user's lines may not end at: a lone CR (an edit next to it can
// join it with a line feed) and the two frame characters (no break to the user).
struct BreakCount {
    qsizetype breaks = 0;
    qsizetype unusual = 0;
};
BreakCount countBreaks(QStringView text);

// The character format of a separator of this kind (an empty format for lf).
QTextCharFormat separatorFormat(LineBreakKind kind);

// The kind of the break that ends `block` (lf for the last block, which has none).
LineBreakKind breakAfter(const QTextBlock& block);

// Lines longer than this are laid out in pieces of about pieceLength characters.
constexpr qsizetype longLineLength = 10000;
constexpr qsizetype pieceLength = 2048;

// Where the piece of `line` that starts at `from` should end: after about pieceLength
// characters, after a blank or punctuation where one is near (so a word or a short string
// rarely spans two pieces), never between the halves of a surrogate pair.
qsizetype pieceEnd(QStringView line, qsizetype from);

// Inserts `text` at the cursor with a plain format, every line break becoming a block
// separator of its own kind. Appends the kinds of the inserted breaks to *kinds when given.
// With `pieces`, a line longer than longLineLength is inserted as pieces.
void insert(QTextCursor& cursor, QStringView text, std::vector<LineBreakKind>* kinds = nullptr,
            bool pieces = false);

// The separators insert() makes of `text`, without a document: the kind of each, in order,
// and (with `pieces`) the text positions where the pieces of long lines meet.
void splitLines(QStringView text, bool pieces, std::vector<LineBreakKind>& kinds,
                std::vector<qsizetype>& pieceBreaks);

// `text` as QTextDocument::toRawText() gives it once insert() has put it into an empty
// document: every break one U+2029 separator, and one between the pieces of long lines.
QString separatedText(QStringView text, bool pieces);

// The break a line break typed or pasted at `cursor` takes: that of the line it lands in;
// on the last line (which has none), the document's first break; LF in a text without one.
// A break that would follow a lone CR directly is a CR too: an LF there would read back as
// one CR LF break, and a line would be lost.
LineBreakKind typedBreakKind(const QTextCursor& cursor);

// Replaces the selection of `cursor` by `text` as typing or pasting would, as one edit:
// every LF, CR LF and lone CR of `text` becomes the break of the line it lands in (see
// typedBreakKind); other breaks (U+2028, form feed ...) are characters the user chose and
// go in as they are.
void insertTyped(QTextCursor& cursor, QStringView text, bool pieces = false);

// Replaces the whole text outside the undo history (which is cleared).
void load(QTextDocument& document, QStringView text, std::vector<LineBreakKind>* kinds = nullptr,
          bool pieces = false);

// Whether `block` continues the line of the block before it (it is a piece of a long line).
bool continuesLine(const QTextBlock& block);

// The user's text: every block's raw text (no-break spaces and all) and its own break. A line
// feed that an edit left right after a lone CR (the text between them removed) is written as
// a CR, as is each line feed of the empty lines after it: the two would read back as one
// CR LF break. So the text always has the document's lines, whatever edit or undo came last.
QString text(const QTextDocument& document);
// The same for the document positions [from, to).
QString text(const QTextDocument& document, int from, int to);
// The same for `raw`, the document's own characters from position `from`.
QString expand(const QTextDocument& document, int from, const QString& raw);
// How many times the document's formats were looked through to find its breaks' kinds, since
// the program started; a text with no break never needs it.
qint64 formatListsRead();
// The document's own characters in [from, to): one separator per break.
QString rawText(const QTextDocument& document, int from, int to);

// Every separator's kind, in block order (one fewer than there are blocks).
std::vector<LineBreakKind> breakKinds(const QTextDocument& document);

} // namespace LineBreakBridge
