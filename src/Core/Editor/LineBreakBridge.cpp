#include "LineBreakBridge.h"

#include "Models/TextStatistics.h"
#include "Services/TextUtilities.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace LineBreakBridge {

namespace {

constexpr int kindProperty = QTextFormat::UserProperty + 0x4b42; // "KB"

LineBreakKind kindOfFormat(const QTextCharFormat& format) {
    const QVariant value = format.property(kindProperty);
    if (!value.isValid())
        return LineBreakKind::lf;
    const int k = value.toInt();
    if (k < 0 || k > int(LineBreakKind::piece))
        return LineBreakKind::lf;
    return LineBreakKind(k);
}

// Whether the user's text right before `block` ends in a lone CR: the break in front of it
// is a CR, or a line feed written as one (see expandSeparators) with an empty line before it.
bool afterLoneCr(const QTextBlock& block) {
    for (QTextBlock b = block;;) {
        const QTextBlock previous = b.previous();
        if (!previous.isValid())
            return false;
        // A block's character format is that of the separator in front of it.
        const LineBreakKind kind = kindOfFormat(b.charFormat());
        if (kind == LineBreakKind::cr)
            return true;
        if ((kind != LineBreakKind::lf && kind != LineBreakKind::piece) || previous.length() > 1)
            return false;
        b = previous;
    }
}

// Counts the looks through the document's formats (see formatListsRead).
qint64 formatListReads = 0;

// Replaces each separator in `raw` (the document's own text from position `from`) by its break.
// An edit can leave a lone CR and a line feed with nothing between them (the text between
// deleted, cut or replaced, or undone); written as they are they would read back as one
// CR LF break and a line would be lost. Such a line feed, and each one after it that ends an
// empty line, is written as a CR instead: every line stays, and a text that never had the
// two side by side keeps every byte.
QString expandSeparators(const QTextDocument& document, int from, QString raw) {
    // Most edits (a typed character) hold no break: nothing to look up.
    if (!raw.contains(QChar::ParagraphSeparator))
        return raw;
    // A break's kind is a property of the format of its separator. When no format of the
    // document has one, every break is a plain LF.
    ++formatListReads;
    const QList<QTextFormat> formats = document.allFormats();
    if (std::none_of(formats.begin(), formats.end(),
                     [](const QTextFormat& format) { return format.hasProperty(kindProperty); })) {
        raw.replace(QChar::ParagraphSeparator, u'\n');
        return raw;
    }
    // Otherwise each separator's kind is looked up once per format, not once per line.
    std::vector<qint8> kindOfIndex(size_t(formats.size()), -1);
    auto kindAfter = [&](const QTextBlock& block) {
        const QTextBlock next = block.next();
        const int index = next.isValid() ? next.charFormatIndex() : -1;
        if (index < 0 || size_t(index) >= kindOfIndex.size())
            return breakAfter(block);
        if (kindOfIndex[size_t(index)] < 0)
            kindOfIndex[size_t(index)] = qint8(kindOfFormat(formats.at(index).toCharFormat()));
        return LineBreakKind(kindOfIndex[size_t(index)]);
    };
    QString out;
    out.reserve(raw.size() + raw.size() / 16);
    qsizetype runStart = 0;
    QTextBlock block;
    // Whether the text written so far ends in a lone CR; unknown before the first separator.
    std::optional<bool> endsInCr;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != QChar::ParagraphSeparator)
            continue;
        out.append(QStringView(raw).mid(runStart, i - runStart));
        block = block.isValid() ? block.next() : document.findBlock(from + int(i));
        LineBreakKind kind = kindAfter(block);
        const bool emptyLine = block.length() == 1;
        if (kind == LineBreakKind::lf && emptyLine && (endsInCr ? *endsInCr : afterLoneCr(block)))
            kind = LineBreakKind::cr;
        if (kind == LineBreakKind::piece)
            endsInCr = emptyLine && (endsInCr ? *endsInCr : afterLoneCr(block));
        else
            endsInCr = kind == LineBreakKind::cr;
        out.append(breakText(kind));
        runStart = i + 1;
    }
    out.append(QStringView(raw).mid(runStart));
    return out;
}

} // namespace

namespace {

// Each kind and its characters, in the order of LineBreakKind.
constexpr QStringView breakTexts[] = {u"\n", u"\r\n", u"\r",     u"\u2028", u"\u2029", u"\u0085",
                                      u"\v", u"\f",   u"\uFDD0", u"\uFDD1", u""};
static_assert(std::size(breakTexts) == size_t(LineBreakKind::piece) + 1);

} // namespace

QStringView breakText(LineBreakKind kind) {
    return breakTexts[size_t(kind)];
}

int breakAt(QStringView text, qsizetype pos, LineBreakKind* kind) {
    if (pos < 0 || pos >= text.size())
        return 0;
    const char16_t c = text[pos].unicode();
    // Most characters are none of the breaks: let them through at once.
    if (c > u'\r' && c != 0x85 && c != 0x2028 && c != 0x2029 && c != 0xFDD0 && c != 0xFDD1)
        return 0;
    if (c == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n') {
        if (kind)
            *kind = LineBreakKind::crlf;
        return 2;
    }
    for (size_t k = 0; k < std::size(breakTexts); ++k) {
        if (breakTexts[k].size() == 1 && breakTexts[k][0] == c) {
            if (kind)
                *kind = LineBreakKind(k);
            return 1;
        }
    }
    return 0;
}

BreakCount countBreaks(QStringView text) {
    BreakCount count;
    TextStatistics::visitUnitsNearBreaks(text, &count.breaks, [&](qsizetype i) -> qsizetype {
        const char16_t c = text[i].unicode();
        if (c > u'\r' && c < 0x85) // most characters: none of the breaks
            return i + 1;
        LineBreakKind kind = LineBreakKind::lf;
        const int length = breakAt(text, i, &kind);
        if (length > 0) {
            ++count.breaks;
            count.unusual += kind == LineBreakKind::cr || kind == LineBreakKind::frameStart ||
                             kind == LineBreakKind::frameEnd;
        }
        return i + std::max(length, 1);
    });
    return count;
}

QTextCharFormat separatorFormat(LineBreakKind kind) {
    QTextCharFormat format;
    if (kind != LineBreakKind::lf)
        format.setProperty(kindProperty, int(kind));
    return format;
}

LineBreakKind breakAfter(const QTextBlock& block) {
    const QTextBlock next = block.next();
    if (!next.isValid())
        return LineBreakKind::lf;
    // A block's character format is that of the separator in front of it.
    return kindOfFormat(next.charFormat());
}

qsizetype pieceEnd(QStringView line, qsizetype from) {
    qsizetype end = std::min(from + pieceLength, line.size());
    if (end == line.size())
        return end;
    // A blank or punctuation in the last eighth of the piece makes a better place to part.
    for (qsizetype i = end; i > end - pieceLength / 8; --i) {
        const QChar c = line[i - 1];
        if (c.isSpace() || c == u';' || c == u',' || c == u'}' || c == u'{' || c == u'>')
            return i;
    }
    if (line[end - 1].isHighSurrogate() && line[end].isLowSurrogate())
        --end;
    return end;
}

namespace {

// Calls `found(at, length, kind)` for every line break of `text` in order, and with `pieces`
// for every place where the pieces of a line longer than longLineLength meet (length 0).
template <typename Found> void forEachBreak(QStringView text, bool pieces, Found found) {
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size();) {
        LineBreakKind kind;
        const int length = breakAt(text, i, &kind);
        if (length == 0) {
            if (pieces && i - lineStart == longLineLength) {
                qsizetype lineEnd = i;
                while (lineEnd < text.size() && breakAt(text, lineEnd) == 0)
                    ++lineEnd;
                const QStringView line = text.mid(lineStart, lineEnd - lineStart);
                for (qsizetype from = 0; from < line.size();) {
                    const qsizetype to = pieceEnd(line, from);
                    if (to < line.size())
                        found(lineStart + to, 0, LineBreakKind::piece);
                    from = to;
                }
                i = lineEnd;
                continue;
            }
            ++i;
            continue;
        }
        found(i, length, kind);
        lineStart = i + length;
        i += length;
    }
}

} // namespace

void insert(QTextCursor& cursor, QStringView text, std::vector<LineBreakKind>* kinds, bool pieces) {
    const QTextCharFormat plain;
    cursor.beginEditBlock();
    auto insertRun = [&](QStringView run) {
        if (!run.isEmpty())
            cursor.insertText(run.toString(), plain);
    };
    // Runs of lines that end in a plain LF go in at once: QTextDocument splits them itself.
    qsizetype runStart = 0;
    forEachBreak(text, pieces, [&](qsizetype at, int length, LineBreakKind kind) {
        if (kinds)
            kinds->push_back(kind);
        if (kind == LineBreakKind::lf)
            return;
        insertRun(text.mid(runStart, at - runStart));
        cursor.insertBlock(cursor.blockFormat(), separatorFormat(kind));
        runStart = at + length;
    });
    insertRun(text.mid(runStart));
    cursor.endEditBlock();
}

void splitLines(QStringView text, bool pieces, std::vector<LineBreakKind>& kinds,
                std::vector<qsizetype>& pieceBreaks) {
    forEachBreak(text, pieces, [&](qsizetype at, int, LineBreakKind kind) {
        kinds.push_back(kind);
        if (kind == LineBreakKind::piece)
            pieceBreaks.push_back(at);
    });
}

QString separatedText(QStringView text, bool pieces) {
    QString out;
    out.reserve(text.size() + text.size() / 4096);
    qsizetype runStart = 0;
    forEachBreak(text, pieces, [&](qsizetype at, int length, LineBreakKind) {
        out.append(text.mid(runStart, at - runStart));
        out.append(QChar(QChar::ParagraphSeparator));
        runStart = at + length;
    });
    out.append(text.mid(runStart));
    return out;
}

namespace {

bool isLineEnding(LineBreakKind kind) {
    return kind == LineBreakKind::lf || kind == LineBreakKind::crlf || kind == LineBreakKind::cr;
}

// The line ending of the line holding the cursor's selection start; on the last line, or
// on a line that ends in another break (U+2028, a form feed: characters the user chose),
// the document's first line ending; LF in a text without one.
LineBreakKind breakOfLine(const QTextCursor& cursor) {
    const QTextDocument* document = cursor.document();
    // The pieces of a long line are one line: its break is the one after its last piece.
    QTextBlock block = document->findBlock(cursor.selectionStart());
    LineBreakKind kind = breakAfter(block);
    while (kind == LineBreakKind::piece) {
        block = block.next();
        kind = breakAfter(block);
    }
    if (block.next().isValid() && isLineEnding(kind))
        return kind;
    for (QTextBlock b = document->firstBlock(); b.isValid() && b.next().isValid(); b = b.next()) {
        const LineBreakKind first = breakAfter(b);
        if (isLineEnding(first))
            return first;
    }
    return LineBreakKind::lf;
}

// Whether the cursor's selection starts a line right after a lone CR.
bool followsLoneCr(const QTextCursor& cursor) {
    const QTextBlock block = cursor.document()->findBlock(cursor.selectionStart());
    return cursor.selectionStart() == block.position() && afterLoneCr(block);
}

} // namespace

LineBreakKind typedBreakKind(const QTextCursor& cursor) {
    if (!cursor.document())
        return LineBreakKind::lf;
    const LineBreakKind kind = breakOfLine(cursor);
    return kind == LineBreakKind::lf && followsLoneCr(cursor) ? LineBreakKind::cr : kind;
}

void insertTyped(QTextCursor& cursor, QStringView text, bool pieces) {
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const LineBreakKind kind = breakOfLine(cursor);
    QString converted;
    converted.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (c != u'\n' && c != u'\r') {
            ++i;
            continue;
        }
        converted.append(text.mid(runStart, i - runStart));
        // Only a break at the very start of the text can meet a lone CR before the cursor.
        converted.append(breakText(i == 0 ? typedBreakKind(cursor) : kind));
        i += c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
        runStart = i;
    }
    converted.append(text.mid(runStart));
    insert(cursor, converted, nullptr, pieces);
    cursor.endEditBlock();
}

void load(QTextDocument& document, QStringView text, std::vector<LineBreakKind>* kinds, bool pieces) {
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // An empty block keeps the format of the separator before it: start afresh.
    cursor.setBlockCharFormat(QTextCharFormat());
    insert(cursor, text, kinds, pieces);
    cursor.endEditBlock();
    document.setUndoRedoEnabled(true);
    document.setModified(false);
}

bool continuesLine(const QTextBlock& block) {
    return block.isValid() && block.blockNumber() > 0 &&
           kindOfFormat(block.charFormat()) == LineBreakKind::piece;
}

QString text(const QTextDocument& document) {
    return expandSeparators(document, 0, document.toRawText());
}

QString rawText(const QTextDocument& document, int from, int to) {
    if (to <= from)
        return {};
    // A cursor's selected text grows a piece of the document at a time, which over a long
    // range edited in many places (Replace All) costs many times the copy of the whole
    // text the document makes in one go.
    if (to - from > document.characterCount() / 4)
        return document.toRawText().mid(from, to - from);
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

QString text(const QTextDocument& document, int from, int to) {
    if (to <= from)
        return {};
    return expandSeparators(document, from, rawText(document, from, to));
}

qint64 formatListsRead() {
    return formatListReads;
}

QString expand(const QTextDocument& document, int from, const QString& raw) {
    return expandSeparators(document, from, raw);
}

std::vector<LineBreakKind> breakKinds(const QTextDocument& document) {
    std::vector<LineBreakKind> kinds;
    kinds.reserve(size_t(document.blockCount()));
    for (QTextBlock block = document.firstBlock(); block.isValid() && block.next().isValid();
         block = block.next())
        kinds.push_back(breakAfter(block));
    return kinds;
}

} // namespace LineBreakBridge
