#include "TextMirror.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

TextMirror::TextMirror(QTextDocument* document, QObject* parent) : QObject(parent), m_document(document) {
    connect(document, &QTextDocument::contentsChange, this, &TextMirror::documentChanged);
    rebuild();
}

void TextMirror::load(const QString& text) {
    m_loading = true;
    std::vector<LineBreakKind> kinds;
    LineBreakBridge::load(*m_document, text, &kinds);
    m_loading = false;
    adopt(text, std::move(kinds));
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
        m_text = LineBreakBridge::text(*m_document);
        m_charactersCopied += m_text.size();
        m_textCurrent = true;
    }
    return m_text;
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
    const bool changed = text != this->text();
    adopt(text, std::move(kinds));
    if (changed)
        emit edited(0, 0, m_document->characterCount() - 1);
}

void TextMirror::countBreaks() {
    m_wideBreaks = std::count(m_kinds.begin(), m_kinds.end(), LineBreakKind::crlf);
    m_crBreaks = std::count(m_kinds.begin(), m_kinds.end(), LineBreakKind::cr);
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
        return text().size();
    return documentPosition + extraBefore(size_t(block.blockNumber()));
}

void TextMirror::rebuild() {
    m_text = LineBreakBridge::text(*m_document);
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

    QTextCursor cursor(m_document);
    cursor.setPosition(position);
    cursor.setPosition(position + charsAdded, QTextCursor::KeepAnchor);
    const QString added = cursor.selectedText();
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
        QString replacement;
        replacement.reserve(added.size());
        qsizetype runStart = 0;
        size_t kind = 0;
        for (qsizetype i = 0; i < added.size(); ++i) {
            if (added[i] != QChar::ParagraphSeparator)
                continue;
            replacement.append(QStringView(added).mid(runStart, i - runStart));
            replacement.append(LineBreakBridge::breakText(addedKinds[kind++]));
            runStart = i + 1;
        }
        replacement.append(QStringView(added).mid(runStart));
        m_charactersCopied += replacement.size();
        if (QStringView(m_text).mid(start, replacement.size()) == replacement)
            return;
    }

    m_wideBreaks -= std::count(removedBegin, removedEnd, LineBreakKind::crlf);
    m_wideBreaks += std::count(addedKinds.begin(), addedKinds.end(), LineBreakKind::crlf);
    m_crBreaks -= std::count(removedBegin, removedEnd, LineBreakKind::cr);
    m_crBreaks += std::count(addedKinds.begin(), addedKinds.end(), LineBreakKind::cr);
    const auto at = m_kinds.erase(removedBegin, removedEnd);
    m_kinds.insert(at, addedKinds.begin(), addedKinds.end());
    // Whoever shares the old text keeps it; the new one is read back when asked for.
    m_text = QString();
    m_textCurrent = false;

    if (m_kinds.size() + 1 != size_t(m_blockCount))
        rebuild();
    emit edited(position, charsRemoved, charsAdded);
}
