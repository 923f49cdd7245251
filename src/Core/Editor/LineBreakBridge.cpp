#include "LineBreakBridge.h"

#include "Services/TextUtilities.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace LineBreakBridge {

namespace {

constexpr int kindProperty = QTextFormat::UserProperty + 0x4b42; // "KB"

LineBreakKind kindOfFormat(const QTextCharFormat& format) {
    const QVariant value = format.property(kindProperty);
    if (!value.isValid())
        return LineBreakKind::lf;
    const int k = value.toInt();
    if (k < 0 || k > int(LineBreakKind::frameEnd))
        return LineBreakKind::lf;
    return LineBreakKind(k);
}

// Replaces each separator in `raw` (the document's own text from position `from`) by its break.
QString expandSeparators(const QTextDocument& document, int from, QStringView raw) {
    QString out;
    out.reserve(raw.size() + raw.size() / 16);
    qsizetype runStart = 0;
    QTextBlock block;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != QChar::ParagraphSeparator)
            continue;
        out.append(raw.mid(runStart, i - runStart));
        block = block.isValid() ? block.next() : document.findBlock(from + int(i));
        out.append(breakText(breakAfter(block)));
        runStart = i + 1;
    }
    out.append(raw.mid(runStart));
    return out;
}

} // namespace

QStringView breakText(LineBreakKind kind) {
    switch (kind) {
    case LineBreakKind::lf:
        return u"\n";
    case LineBreakKind::crlf:
        return u"\r\n";
    case LineBreakKind::cr:
        return u"\r";
    case LineBreakKind::lineSeparator:
        return u"\u2028";
    case LineBreakKind::paragraphSeparator:
        return u"\u2029";
    case LineBreakKind::nextLine:
        return u"\u0085";
    case LineBreakKind::verticalTab:
        return u"\v";
    case LineBreakKind::formFeed:
        return u"\f";
    case LineBreakKind::frameStart:
        return u"\uFDD0";
    case LineBreakKind::frameEnd:
        return u"\uFDD1";
    }
    return u"\n";
}

int breakAt(QStringView text, qsizetype pos, LineBreakKind* kind) {
    if (pos < 0 || pos >= text.size())
        return 0;
    LineBreakKind k;
    switch (text[pos].unicode()) {
    case u'\n':
        k = LineBreakKind::lf;
        break;
    case u'\r':
        if (pos + 1 < text.size() && text[pos + 1] == u'\n') {
            if (kind)
                *kind = LineBreakKind::crlf;
            return 2;
        }
        k = LineBreakKind::cr;
        break;
    case 0x2028:
        k = LineBreakKind::lineSeparator;
        break;
    case 0x2029:
        k = LineBreakKind::paragraphSeparator;
        break;
    case 0x85:
        k = LineBreakKind::nextLine;
        break;
    case u'\v':
        k = LineBreakKind::verticalTab;
        break;
    case u'\f':
        k = LineBreakKind::formFeed;
        break;
    case 0xFDD0:
        k = LineBreakKind::frameStart;
        break;
    case 0xFDD1:
        k = LineBreakKind::frameEnd;
        break;
    default:
        return 0;
    }
    if (kind)
        *kind = k;
    return 1;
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

void insert(QTextCursor& cursor, QStringView text, std::vector<LineBreakKind>* kinds) {
    const QTextCharFormat plain;
    cursor.beginEditBlock();
    // Runs of lines that end in a plain LF go in at once: QTextDocument splits them itself.
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size();) {
        LineBreakKind kind;
        const int length = breakAt(text, i, &kind);
        if (length == 0) {
            ++i;
            continue;
        }
        if (kinds)
            kinds->push_back(kind);
        if (kind == LineBreakKind::lf) {
            ++i;
            continue;
        }
        if (i > runStart)
            cursor.insertText(text.mid(runStart, i - runStart).toString(), plain);
        cursor.insertBlock(cursor.blockFormat(), separatorFormat(kind));
        i += length;
        runStart = i;
    }
    if (text.size() > runStart)
        cursor.insertText(text.mid(runStart).toString(), plain);
    cursor.endEditBlock();
}

void load(QTextDocument& document, QStringView text, std::vector<LineBreakKind>* kinds) {
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // An empty block keeps the format of the separator before it: start afresh.
    cursor.setBlockCharFormat(QTextCharFormat());
    insert(cursor, text, kinds);
    cursor.endEditBlock();
    document.setUndoRedoEnabled(true);
    document.setModified(false);
}

QString text(const QTextDocument& document) {
    return expandSeparators(document, 0, document.toRawText());
}

QString text(const QTextDocument& document, int from, int to) {
    if (to <= from)
        return {};
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return expandSeparators(document, from, cursor.selectedText());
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
