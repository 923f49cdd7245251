#include "TextMirror.h"

#include "Models/TextStatistics.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {
constexpr char mirrorProperty[] = "kelvoTextMirror";
}

TextMirror::TextMirror(QTextDocument* document, QObject* parent) : QObject(parent), m_document(document) {
    document->setProperty(mirrorProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    connect(document, &QTextDocument::contentsChange, this, &TextMirror::documentChanged);
    rebuild();
}

TextMirror* TextMirror::of(const QTextDocument* document) {
    if (!document)
        return nullptr;
    return qobject_cast<TextMirror*>(document->property(mirrorProperty).value<QObject*>());
}

namespace {

// Where a part of `text` that starts at `from` and holds about `characters` ends: just after
// the first line break from there on (whole lines only), or at the end of the text.
qsizetype partEnd(QStringView text, qsizetype from, qsizetype characters) {
    for (qsizetype i = from + std::max<qsizetype>(characters, 1) - 1; i < text.size(); ++i) {
        if (const int length = LineBreakBridge::breakAt(text, i))
            return i + length;
    }
    return text.size();
}

qsizetype breakCount(QStringView text) {
    qsizetype count = 0;
    TextStatistics::visitUnitsNearBreaks(text, &count, [&](qsizetype i) -> qsizetype {
        const char16_t c = text[i].unicode();
        if (c > u'\r' && c < 0x85) // most characters: none of the breaks
            return i + 1;
        const int length = LineBreakBridge::breakAt(text, i);
        count += length > 0 ? 1 : 0;
        return i + std::max(length, 1);
    });
    return count;
}

} // namespace

void TextMirror::load(const QString& text, qsizetype firstPart) {
    m_rest = QString();
    m_restBreaks = 0;
    const qsizetype end = firstPart < 0 ? text.size() : partEnd(text, 0, firstPart);
    m_loading = true;
    std::vector<LineBreakKind> kinds;
    LineBreakBridge::load(*m_document, QStringView(text).left(end), &kinds, m_splitsLongLines);
    m_loading = false;
    if (end < text.size()) {
        // The rest goes in later, outside the undo history like the first part.
        m_document->setUndoRedoEnabled(false);
        m_rest = text;
        m_restFrom = end;
        m_restBreaks = breakCount(QStringView(text).mid(end));
    }
    adopt(text, std::move(kinds));
}

bool TextMirror::loadMore(qsizetype characters) {
    if (!isLoading())
        return true;
    if (!m_document) {
        m_rest = QString();
        return true;
    }
    const qsizetype end = partEnd(m_rest, m_restFrom, characters);
    const QStringView part = QStringView(m_rest).mid(m_restFrom, end - m_restFrom);
    m_largestPart = std::max(m_largestPart, part.size());
    std::vector<LineBreakKind> kinds;
    m_loading = true;
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    LineBreakBridge::insert(cursor, part, &kinds, m_splitsLongLines);
    m_loading = false;
    m_restFrom = end;
    const qsizetype pieces = std::count(kinds.begin(), kinds.end(), LineBreakKind::piece);
    m_restBreaks -= qsizetype(kinds.size()) - pieces; // the part's own breaks, pieces aside
    m_wideBreaks += std::count(kinds.begin(), kinds.end(), LineBreakKind::crlf);
    m_crBreaks += std::count(kinds.begin(), kinds.end(), LineBreakKind::cr);
    m_pieceBreaks += pieces;
    m_kinds.insert(m_kinds.end(), kinds.begin(), kinds.end());
    m_blockCount = m_document->blockCount();
    if (m_restFrom < m_rest.size())
        return false;
    m_rest = QString();
    m_restBreaks = 0;
    if (m_kinds.size() + 1 != size_t(m_blockCount))
        rebuild();
    m_document->setUndoRedoEnabled(true);
    return true;
}

void TextMirror::adopt(const QString& text, std::vector<LineBreakKind> kinds) {
    m_text = text;
    m_textCurrent = true;
    m_kinds = std::move(kinds);
    countBreaks();
    m_blockCount = m_document->blockCount();
    if (size_t(m_blockCount) != m_kinds.size() + 1)
        rebuild();
}

const QString& TextMirror::text() const {
    if (!m_textCurrent && m_document) {
        m_text = documentText();
        m_charactersCopied += m_text.size();
        m_textCurrent = true;
    }
    return m_text;
}

void TextMirror::replaceAll(const QString& text) {
    // Undo steps back to the whole text, not to the part loaded so far.
    finishLoading();
    m_loading = true;
    std::vector<LineBreakKind> kinds;
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockCharFormat(QTextCharFormat());
    LineBreakBridge::insert(cursor, text, &kinds, m_splitsLongLines);
    cursor.endEditBlock();
    m_loading = false;
    const bool changed = text != this->text();
    adopt(text, std::move(kinds));
    if (changed)
        emit edited(0, 0, m_document->characterCount() - 1);
}

void TextMirror::countBreaks() {
    m_wideBreaks = std::count(m_kinds.begin(), m_kinds.end(), LineBreakKind::crlf);
    m_crBreaks = std::count(m_kinds.begin(), m_kinds.end(), LineBreakKind::cr);
    m_pieceBreaks = std::count(m_kinds.begin(), m_kinds.end(), LineBreakKind::piece);
}

qsizetype TextMirror::extraBefore(size_t blockNumber) const {
    if (m_wideBreaks == 0 && m_pieceBreaks == 0)
        return 0;
    blockNumber = std::min(blockNumber, m_kinds.size());
    qsizetype extra = 0;
    for (auto it = m_kinds.begin(); it != m_kinds.begin() + qsizetype(blockNumber); ++it)
        extra += *it == LineBreakKind::crlf ? 1 : *it == LineBreakKind::piece ? -1 : 0;
    return extra;
}

int TextMirror::lineOfBlock(int block) const {
    if (m_pieceBreaks == 0 || block <= 0)
        return block;
    const auto end = m_kinds.begin() + std::min(qsizetype(block), qsizetype(m_kinds.size()));
    return block - int(std::count(m_kinds.begin(), end, LineBreakKind::piece));
}

int TextMirror::firstBlockOfLine(int line) const {
    if (m_pieceBreaks == 0 || line <= 0)
        return std::max(line, 0);
    int seen = 0;
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i] != LineBreakKind::piece && ++seen == line)
            return int(i) + 1;
    }
    return int(m_kinds.size());
}

int TextMirror::lineCount() const {
    return int(m_kinds.size() - size_t(m_pieceBreaks) + size_t(m_restBreaks)) + 1;
}

int TextMirror::columnOf(int documentPosition) const {
    QTextBlock block = m_document->findBlock(documentPosition);
    if (!block.isValid())
        return 0;
    int column = documentPosition - block.position();
    while (m_pieceBreaks > 0 && LineBreakBridge::continuesLine(block)) {
        block = block.previous();
        column += block.length() - 1;
    }
    return column;
}

std::vector<qsizetype> TextMirror::pieceBreakPositions() const {
    std::vector<qsizetype> positions;
    if (m_pieceBreaks == 0)
        return positions;
    positions.reserve(size_t(m_pieceBreaks));
    qsizetype at = 0;
    size_t i = 0;
    for (QTextBlock block = m_document->firstBlock(); block.isValid() && i < m_kinds.size();
         block = block.next(), ++i) {
        at += block.length() - 1;
        if (m_kinds[i] == LineBreakKind::piece)
            positions.push_back(at);
        at += LineBreakBridge::breakText(m_kinds[i]).size();
    }
    return positions;
}

qsizetype TextMirror::textPosition(int documentPosition) const {
    const QTextBlock block = m_document->findBlock(documentPosition);
    if (!block.isValid())
        return text().size();
    return documentPosition + extraBefore(size_t(block.blockNumber()));
}

QString TextMirror::documentText() const {
    // While loading, the part not in the document yet follows what is.
    if (isLoading())
        return LineBreakBridge::text(*m_document).append(QStringView(m_rest).mid(m_restFrom));
    return LineBreakBridge::text(*m_document);
}

void TextMirror::rebuild() {
    m_text = documentText();
    m_charactersCopied += m_text.size();
    m_textCurrent = true;
    m_kinds = LineBreakBridge::breakKinds(*m_document);
    countBreaks();
    m_blockCount = m_document->blockCount();
}

void TextMirror::documentChanged(int position, int charsRemoved, int charsAdded) {
    if (m_loading || !m_document)
        return;
    const int documentLength = m_document->characterCount() - 1; // without the closing separator
    // QTextDocument sometimes counts its closing separator into a change; leave it out.
    const int overshoot = position + charsAdded - documentLength;
    if (overshoot > 0) {
        charsAdded -= overshoot;
        charsRemoved = std::max(charsRemoved - overshoot, 0);
    }
    const int newBlockCount = m_document->blockCount();
    const QTextBlock firstBlock = m_document->findBlock(position);
    auto rebuildAndReport = [&](int from, int removed, int added) {
        const QString before = text();
        rebuild();
        if (m_text != before)
            emit edited(from, removed, added);
    };
    if (position < 0 || charsAdded < 0 || charsRemoved < 0 || !firstBlock.isValid()) {
        rebuildAndReport(0, 0, documentLength);
        return;
    }
    const size_t blockNumber = size_t(firstBlock.blockNumber());

    const QString added = LineBreakBridge::rawText(*m_document, position, position + charsAdded);
    const qsizetype addedSeparators = added.count(QChar::ParagraphSeparator);
    const qsizetype removedSeparators = qsizetype(m_blockCount) - newBlockCount + addedSeparators;
    if (removedSeparators < 0 || blockNumber + size_t(removedSeparators) > m_kinds.size()) {
        rebuildAndReport(position, charsRemoved, charsAdded);
        return;
    }

    std::vector<LineBreakKind> addedKinds;
    addedKinds.reserve(size_t(addedSeparators));
    QTextBlock block = firstBlock;
    for (qsizetype i = 0; i < added.size(); ++i) {
        if (added[i] != QChar::ParagraphSeparator)
            continue;
        addedKinds.push_back(LineBreakBridge::breakAfter(block));
        block = block.next();
    }
    const auto removedBegin = m_kinds.begin() + qsizetype(blockNumber);
    const auto removedEnd = removedBegin + removedSeparators;
    m_blockCount = newBlockCount;

    // A change that keeps the length may be a format change or a relayout request rather
    // than an edit. That is known for sure only while the text before it is at hand; after
    // an edit it counts as an edit (which at worst republishes the same text).
    if (m_textCurrent && charsRemoved == charsAdded &&
        std::equal(removedBegin, removedEnd, addedKinds.begin(), addedKinds.end())) {
        const qsizetype start = position + extraBefore(blockNumber);
        const QString replacement = LineBreakBridge::expand(*m_document, position, added);
        m_charactersCopied += replacement.size();
        if (QStringView(m_text).mid(start, replacement.size()) == replacement)
            return;
    }

    m_wideBreaks -= std::count(removedBegin, removedEnd, LineBreakKind::crlf);
    m_wideBreaks += std::count(addedKinds.begin(), addedKinds.end(), LineBreakKind::crlf);
    m_crBreaks -= std::count(removedBegin, removedEnd, LineBreakKind::cr);
    m_crBreaks += std::count(addedKinds.begin(), addedKinds.end(), LineBreakKind::cr);
    m_pieceBreaks -= std::count(removedBegin, removedEnd, LineBreakKind::piece);
    m_pieceBreaks += std::count(addedKinds.begin(), addedKinds.end(), LineBreakKind::piece);
    const auto at = m_kinds.erase(removedBegin, removedEnd);
    m_kinds.insert(at, addedKinds.begin(), addedKinds.end());
    // Whoever shares the old text keeps it; the new one is read back when asked for.
    m_text = QString();
    m_textCurrent = false;

    if (m_kinds.size() + 1 != size_t(m_blockCount))
        rebuild();
    emit edited(position, charsRemoved, charsAdded);
}
