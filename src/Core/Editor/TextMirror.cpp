#include "TextMirror.h"

#include "Services/BackgroundWork.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

constexpr char mirrorProperty[] = "kelvoTextMirror";

// How many more characters a break of `kind` has in the text than its one separator.
int extraOf(LineBreakKind kind) {
    return kind == LineBreakKind::crlf ? 1 : kind == LineBreakKind::piece ? -1 : 0;
}

template <typename Iterator> qsizetype extraOf(Iterator begin, Iterator end) {
    qsizetype extra = 0;
    for (auto it = begin; it != end; ++it)
        extra += extraOf(*it);
    return extra;
}

} // namespace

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

} // namespace

void TextMirror::load(const QString& text, qsizetype firstPart,
                      std::optional<LineBreakBridge::BreakCount> breaks) {
    m_rest = QString();
    m_restBreaks = 0;
    m_restUnusualBreaks = 0;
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
        // The rest's breaks: those of the whole text but the first part's, when known.
        LineBreakBridge::BreakCount first;
        for (const LineBreakKind kind : kinds) {
            first.breaks += kind != LineBreakKind::piece;
            first.unusual += kind == LineBreakKind::cr || kind == LineBreakKind::frameStart ||
                             kind == LineBreakKind::frameEnd;
        }
        const LineBreakBridge::BreakCount rest =
            breaks && breaks->breaks >= first.breaks && breaks->unusual >= first.unusual
                ? LineBreakBridge::BreakCount{breaks->breaks - first.breaks, breaks->unusual - first.unusual}
                : LineBreakBridge::countBreaks(QStringView(text).mid(end));
        m_restBreaks = rest.breaks;
        m_restUnusualBreaks = rest.unusual;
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
    m_restUnusualBreaks = 0;
    if (m_kinds.size() + 1 != size_t(m_blockCount))
        rebuild();
    m_document->setUndoRedoEnabled(true);
    return true;
}

void TextMirror::adopt(const QString& text, std::vector<LineBreakKind> kinds) {
    setWholeText(text);
    m_kinds = std::move(kinds);
    countBreaks();
    m_blockCount = m_document->blockCount();
    if (size_t(m_blockCount) != m_kinds.size() + 1)
        rebuild();
}

const QString& TextMirror::text() const {
    if (!m_document)
        return m_text;
    if (!m_textCurrent) {
        setWholeText(documentText());
        m_charactersCopied += m_text.size();
    } else if (pendingSplices() > 0) {
        QString whole = snapshot().text();
        m_charactersCopied += whole.size();
        setWholeText(std::move(whole));
    }
    return m_text;
}

TextSnapshot TextMirror::snapshot() const {
    if (!m_textCurrent)
        text();
    if (pendingSplices() == 0)
        return TextSnapshot(m_text);
    // These splices stay as they are from now on: the snapshot holds them.
    m_frozenSplices = m_splices->size();
    return TextSnapshot(m_text, m_splices, m_splices->size(), m_length, m_origin);
}

void TextMirror::takeWholeText(const TextSnapshot& snapshot, const QString& whole) {
    const size_t count = snapshot.spliceCount();
    if (!m_textCurrent || snapshot.origin() != m_origin || count == 0 || count > pendingSplices() ||
        whole.size() != snapshot.size())
        return;
    // The edits made since the snapshot apply to its whole text as they did to it.
    auto rest =
        std::make_shared<std::vector<TextSplice>>(m_splices->begin() + qsizetype(count), m_splices->end());
    // (A long text is given back to the system beside the window.)
    BackgroundWork::releaseBeside(std::exchange(m_text, whole));
    m_splices = rest->empty() ? nullptr : std::move(rest);
    m_frozenSplices = m_frozenSplices > count ? m_frozenSplices - count : 0;
    ++m_origin;
}

void TextMirror::setWholeText(QString text) const {
    BackgroundWork::releaseBeside(std::exchange(m_text, std::move(text)));
    m_textCurrent = true;
    m_splices.reset();
    m_frozenSplices = 0;
    m_length = m_text.size();
    ++m_origin;
}

void TextMirror::addSplice(qsizetype at, qsizetype removed, QString inserted) {
    if (removed == 0 && inserted.isEmpty())
        return;
    if (!m_splices)
        m_splices = std::make_shared<std::vector<TextSplice>>();
    else if (m_splices.use_count() > 1) // a snapshot shares them: they stay as they are for it
        m_splices = std::make_shared<std::vector<TextSplice>>(*m_splices);
    std::vector<TextSplice>& splices = *m_splices;
    m_length += inserted.size() - removed;
    if (splices.size() > m_frozenSplices) {
        // Typing in one place makes one splice: an edit that touches the characters the last
        // one wrote is merged into it.
        TextSplice& last = splices.back();
        const qsizetype lastEnd = last.at + last.inserted.size();
        if (at <= lastEnd && at + removed >= last.at) {
            const qsizetype from = std::max(at, last.at) - last.at;
            const qsizetype to = std::min(at + removed, lastEnd) - last.at;
            last.inserted.replace(from, to - from, inserted);
            last.removed +=
                std::max<qsizetype>(last.at - at, 0) + std::max<qsizetype>(at + removed - lastEnd, 0);
            last.at = std::min(at, last.at);
            return;
        }
    }
    splices.push_back({at, removed, std::move(inserted)});
    if (splices.size() > maxPendingSplices)
        text(); // edits all over a long text with no pause for a pass: made whole here, once
}

qsizetype TextMirror::expectedLength() const {
    qsizetype length = std::max(m_document->characterCount() - 1, 0) + m_wideBreaks - m_pieceBreaks;
    if (isLoading())
        length += m_rest.size() - m_restFrom;
    return length;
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
    return extraOf(m_kinds.begin(), m_kinds.begin() + qsizetype(blockNumber));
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

bool TextMirror::breaksAreLineEnds() const {
    if (m_crBreaks > 0 || m_restUnusualBreaks > 0)
        return false;
    return std::none_of(m_kinds.begin(), m_kinds.end(), [](LineBreakKind kind) {
        return kind == LineBreakKind::frameStart || kind == LineBreakKind::frameEnd;
    });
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
    setWholeText(documentText());
    m_charactersCopied += m_text.size();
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

    const int addedEnd = position + charsAdded;
    QString raw = LineBreakBridge::rawText(*m_document, position, addedEnd);
    const qsizetype addedSeparators = raw.count(QChar::ParagraphSeparator);
    const qsizetype removedSeparators = qsizetype(m_blockCount) - newBlockCount + addedSeparators;
    if (removedSeparators < 0 || blockNumber + size_t(removedSeparators) > m_kinds.size()) {
        rebuildAndReport(position, charsRemoved, charsAdded);
        return;
    }

    std::vector<LineBreakKind> addedKinds;
    addedKinds.reserve(size_t(addedSeparators));
    QTextBlock block = firstBlock;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != QChar::ParagraphSeparator)
            continue;
        addedKinds.push_back(LineBreakBridge::breakAfter(block));
        block = block.next();
    }
    // Next to a lone CR, what the edit wrote is read back with what may read otherwise after
    // it: the rest of the line it ends in, and the empty lines after that, whose line feeds are
    // written as CRs after a lone CR (see LineBreakBridge::text). The edit may have made or
    // undone that. With no lone CR before the edit or after it, no line feed is written so.
    const bool nearLoneCr =
        m_crBreaks > 0 || std::count(addedKinds.begin(), addedKinds.end(), LineBreakKind::cr) > 0;
    int readEnd = addedEnd;
    for (QTextBlock line = m_document->findBlock(addedEnd); nearLoneCr && line.isValid();) {
        const QTextBlock next = line.next();
        if (!next.isValid()) {
            readEnd = std::max(readEnd, documentLength);
            break;
        }
        readEnd = std::max(readEnd, next.position());
        const LineBreakKind kind = LineBreakBridge::breakAfter(next);
        if (next.length() > 1 || (kind != LineBreakKind::lf && kind != LineBreakKind::piece))
            break;
        line = next;
    }
    raw += LineBreakBridge::rawText(*m_document, addedEnd, readEnd);
    const auto removedBegin = m_kinds.begin() + qsizetype(blockNumber);
    const auto removedEnd = removedBegin + removedSeparators;
    m_blockCount = newBlockCount;

    // The splice: where the edit starts in the text, what it wrote there (with what was read
    // after it), and how long that was before. The lines read after the edit are as long as
    // they were (only a line feed may read as a CR now).
    const qsizetype start = position + extraBefore(blockNumber);
    const QString replacement = LineBreakBridge::expand(*m_document, position, raw);
    const qsizetype removedLength = charsRemoved + extraOf(removedBegin, removedEnd);
    const qsizetype addedLength = charsAdded + extraOf(addedKinds.begin(), addedKinds.end());
    const qsizetype replacedLength = replacement.size() - addedLength + removedLength;

    // A change that keeps the text may be a format change or a relayout request rather than
    // an edit.
    if (m_textCurrent && replacedLength == replacement.size() &&
        std::equal(removedBegin, removedEnd, addedKinds.begin(), addedKinds.end())) {
        const QString before = pendingSplices() == 0
                                   ? m_text.mid(start, replacedLength)
                                   : TextSnapshot(m_text, m_splices, m_splices->size(), m_length, m_origin)
                                         .mid(start, replacedLength);
        if (before == replacement)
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

    if (m_textCurrent) {
        if (start < 0 || replacedLength < 0 || start + replacedLength > m_length) {
            m_textCurrent = false;
        } else {
            addSplice(start, replacedLength, replacement);
            // A change QTextDocument reported otherwise than it made: the text is read back
            // from the document when it is next asked for.
            if (m_length != expectedLength())
                m_textCurrent = false;
        }
        if (!m_textCurrent) {
            m_text = QString();
            m_splices.reset();
            m_frozenSplices = 0;
        }
    }

    if (m_kinds.size() + 1 != size_t(m_blockCount))
        rebuild();
    emit edited(position, charsRemoved, charsAdded);
}
