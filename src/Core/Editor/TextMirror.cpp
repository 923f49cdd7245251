#include "TextMirror.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

qsizetype extraLength(LineBreakKind kind) {
    return kind == LineBreakKind::crlf ? 1 : 0;
}

} // namespace

TextMirror::TextMirror(QTextDocument* document, QObject* parent) : QObject(parent), m_document(document) {
    connect(document, &QTextDocument::contentsChange, this, &TextMirror::documentChanged);
    rebuild();
}

void TextMirror::load(const QString& text) {
    m_loading = true;
    std::vector<LineBreakKind> kinds;
    LineBreakBridge::load(*m_document, text, &kinds);
    m_loading = false;
    m_text = text;
    m_kinds = std::move(kinds);
    m_wideBreaks = std::count(m_kinds.begin(), m_kinds.end(), LineBreakKind::crlf);
    m_blockCount = m_document->blockCount();
    if (size_t(m_blockCount) != m_kinds.size() + 1)
        rebuild();
}

void TextMirror::replaceAll(const QString& text) {
    m_loading = true;
    std::vector<LineBreakKind> kinds;
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockCharFormat(QTextCharFormat());
    LineBreakBridge::insert(cursor, text, &kinds);
    cursor.endEditBlock();
    m_loading = false;
    const bool changed = text != m_text;
    m_text = text;
    m_kinds = std::move(kinds);
    m_wideBreaks = std::count(m_kinds.begin(), m_kinds.end(), LineBreakKind::crlf);
    m_blockCount = m_document->blockCount();
    if (size_t(m_blockCount) != m_kinds.size() + 1)
        rebuild();
    if (changed)
        emit edited(0, 0, m_document->characterCount() - 1);
}

qsizetype TextMirror::extraBefore(size_t blockNumber) const {
    if (m_wideBreaks == 0)
        return 0;
    blockNumber = std::min(blockNumber, m_kinds.size());
    return std::count(m_kinds.begin(), m_kinds.begin() + qsizetype(blockNumber), LineBreakKind::crlf);
}

qsizetype TextMirror::textPosition(int documentPosition) const {
    const QTextBlock block = m_document->findBlock(documentPosition);
    if (!block.isValid())
        return m_text.size();
    return documentPosition + extraBefore(size_t(block.blockNumber()));
}

void TextMirror::rebuild() {
    m_text = LineBreakBridge::text(*m_document);
    m_kinds = LineBreakBridge::breakKinds(*m_document);
    m_wideBreaks = std::count(m_kinds.begin(), m_kinds.end(), LineBreakKind::crlf);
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
    if (position < 0 || charsAdded < 0 || charsRemoved < 0 || !firstBlock.isValid()) {
        const QString before = m_text;
        rebuild();
        if (m_text != before)
            emit edited(0, 0, documentLength);
        return;
    }
    const size_t blockNumber = size_t(firstBlock.blockNumber());

    QTextCursor cursor(m_document);
    cursor.setPosition(position);
    cursor.setPosition(position + charsAdded, QTextCursor::KeepAnchor);
    const QString added = cursor.selectedText();
    const qsizetype addedSeparators = added.count(QChar::ParagraphSeparator);
    const qsizetype removedSeparators = qsizetype(m_blockCount) - newBlockCount + addedSeparators;

    bool consistent = removedSeparators >= 0 && blockNumber + size_t(removedSeparators) <= m_kinds.size();
    qsizetype start = 0;
    qsizetype oldLength = 0;
    if (consistent) {
        start = position + extraBefore(blockNumber);
        oldLength = charsRemoved;
        for (qsizetype i = 0; i < removedSeparators; ++i)
            oldLength += extraLength(m_kinds[blockNumber + size_t(i)]);
        consistent = start + oldLength <= m_text.size();
    }
    if (!consistent) {
        const QString before = m_text;
        rebuild();
        if (m_text != before)
            emit edited(position, charsRemoved, charsAdded);
        return;
    }

    std::vector<LineBreakKind> addedKinds;
    addedKinds.reserve(size_t(addedSeparators));
    QString replacement;
    replacement.reserve(added.size() + addedSeparators);
    QTextBlock block = firstBlock;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < added.size(); ++i) {
        if (added[i] != QChar::ParagraphSeparator)
            continue;
        const LineBreakKind kind = LineBreakBridge::breakAfter(block);
        addedKinds.push_back(kind);
        replacement.append(QStringView(added).mid(runStart, i - runStart));
        replacement.append(LineBreakBridge::breakText(kind));
        runStart = i + 1;
        block = block.next();
    }
    replacement.append(QStringView(added).mid(runStart));

    const auto removedBegin = m_kinds.begin() + qsizetype(blockNumber);
    const auto removedEnd = removedBegin + removedSeparators;
    const bool sameText = QStringView(m_text).mid(start, oldLength) == replacement &&
                          std::equal(removedBegin, removedEnd, addedKinds.begin(), addedKinds.end());
    m_blockCount = newBlockCount;
    if (sameText)
        return; // a format change or a relayout request, not an edit

    m_wideBreaks -= std::count(removedBegin, removedEnd, LineBreakKind::crlf);
    m_wideBreaks += std::count(addedKinds.begin(), addedKinds.end(), LineBreakKind::crlf);
    const auto at = m_kinds.erase(removedBegin, removedEnd);
    m_kinds.insert(at, addedKinds.begin(), addedKinds.end());
    m_text.replace(start, oldLength, replacement);

    if (m_text.size() != documentLength + m_wideBreaks || m_kinds.size() + 1 != size_t(m_blockCount))
        rebuild();
    emit edited(position, charsRemoved, charsAdded);
}
