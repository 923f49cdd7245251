#include "SyntaxHighlighter.h"

#include "SyntaxColoring.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

SyntaxHighlighter::SyntaxHighlighter() : m_theme(EditorTheme::monokai()) {
    rebuildFormats();
}

void SyntaxHighlighter::setTheme(const EditorTheme& theme) {
    if (theme == m_theme)
        return;
    m_theme = theme;
    rebuildFormats();
}

const CodableColor& SyntaxHighlighter::codableColor(const EditorTheme& theme, HighlightRole role) {
    switch (role) {
    case HighlightRole::text:
        return theme.textColor;
    case HighlightRole::comment:
        return theme.commentColor;
    case HighlightRole::string:
        return theme.stringColor;
    case HighlightRole::number:
        return theme.numberColor;
    case HighlightRole::keyword:
        return theme.keywordColor;
    case HighlightRole::type:
        return theme.typeColor;
    case HighlightRole::function:
        return theme.functionColor;
    case HighlightRole::attribute:
        return theme.attributeColor;
    case HighlightRole::operatorSymbol:
        return theme.operatorColor;
    case HighlightRole::variable:
        return theme.variableColor;
    }
    return theme.textColor;
}

QColor SyntaxHighlighter::color(const EditorTheme& theme, HighlightRole role) {
    return codableColor(theme, role).toQColor();
}

void SyntaxHighlighter::rebuildFormats() {
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        QTextCharFormat format;
        format.setForeground(color(m_theme, static_cast<HighlightRole>(i)));
        m_formats[i] = format;
    }
    m_formatAdopted.fill(false);
}

void SyntaxHighlighter::adoptDocumentFormats(const QTextDocument* document, const QTextLayout& layout,
                                             const std::vector<Piece>& pieces) {
    if (document != m_formatsDocument) {
        m_formatsDocument = document;
        m_formatAdopted.fill(false);
    }
    const QList<QTextLayout::FormatRange> applied = layout.formats();
    if (applied.size() != qsizetype(pieces.size()))
        return;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto role = static_cast<std::size_t>(pieces[i].role);
        if (m_formatAdopted[role] || applied[qsizetype(i)].format != m_formats[role])
            continue;
        m_formats[role] = applied[qsizetype(i)].format;
        m_formatAdopted[role] = true;
    }
}

int SyntaxHighlighter::highlight(QTextDocument* document, Language language) {
    if (!document)
        return 0;
    // The raw text keeps every character where the document has it: blocks are
    // separated by U+2029, which the rules know as a line break.
    const QString text = document->toRawText();
    return apply(document, SyntaxColoring::highlight(text, language), 0, document->blockCount() - 1);
}

int SyntaxHighlighter::highlightBlocks(QTextDocument* document, Language language, int firstBlock,
                                       int lastBlock) {
    if (!document)
        return 0;
    firstBlock = std::max(firstBlock, 0);
    lastBlock = std::min(lastBlock, document->blockCount() - 1);
    if (firstBlock > lastBlock)
        return 0;
    // The lines are coloured together (a construct may run over their breaks), each only as
    // far as colours are shown: a very long line costs no more than colourLimit characters.
    struct Piece {
        qsizetype textStart;
        int position; // in the document
        qsizetype length;
    };
    std::vector<Piece> pieces;
    QString text;
    for (QTextBlock block = document->findBlockByNumber(firstBlock);
         block.isValid() && block.blockNumber() <= lastBlock; block = block.next()) {
        if (!pieces.empty())
            text += QChar(QChar::ParagraphSeparator);
        const QString line = block.text();
        const qsizetype shown = std::min<qsizetype>(line.size(), colourLimit);
        pieces.push_back({text.size(), block.position(), shown});
        text += QStringView(line).left(shown);
    }
    HighlightSpans spans;
    for (const HighlightSpan& span : SyntaxColoring::highlight(text, language)) {
        // Only the lines the span reaches: looking at every line for every span would make
        // colouring many lines at once cost their number squared.
        auto piece = std::upper_bound(pieces.cbegin(), pieces.cend(), span.start,
                                      [](qsizetype at, const Piece& p) { return at < p.textStart; });
        if (piece != pieces.cbegin())
            --piece;
        for (; piece != pieces.cend() && piece->textStart < span.end(); ++piece) {
            const qsizetype from = std::max(span.start, piece->textStart);
            const qsizetype to = std::min(span.end(), piece->textStart + piece->length);
            if (to > from)
                spans.append({piece->position + (from - piece->textStart), to - from, span.role});
        }
    }
    return apply(document, spans, firstBlock, lastBlock);
}

// Whether a block already shows these pieces, checked without building the
// format list it would get.
bool SyntaxHighlighter::sameFormats(const QList<QTextLayout::FormatRange>& current,
                                    const std::vector<Piece>& pieces) const {
    if (current.size() != qsizetype(pieces.size()))
        return false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const QTextLayout::FormatRange& range = current[qsizetype(i)];
        const Piece& piece = pieces[i];
        if (range.start != piece.start || range.length != piece.length ||
            range.format != m_formats[static_cast<std::size_t>(piece.role)])
            return false;
    }
    return true;
}

int SyntaxHighlighter::apply(QTextDocument* document, const HighlightSpans& spans, int firstBlock,
                             int lastBlock) {
    if (!document)
        return 0;
    firstBlock = std::max(firstBlock, 0);
    lastBlock = std::min(lastBlock, document->blockCount() - 1);
    if (firstBlock > lastBlock)
        return 0;
    QTextBlock block = document->findBlockByNumber(firstBlock);
    // Positions are counted along instead of asked of each block: asking costs a
    // search through the document every time.
    int blockStart = block.position();
    auto span = std::lower_bound(spans.cbegin(), spans.cend(), blockStart,
                                 [](const HighlightSpan& s, int position) { return s.end() <= position; });
    int changed = 0;
    int dirtyFrom = -1;
    int dirtyTo = -1;
    std::vector<Piece> pieces;
    for (int number = firstBlock; number <= lastBlock && block.isValid(); ++number, block = block.next()) {
        ++m_blocksExamined;
        const int blockLength = block.length();
        const int blockEnd = blockStart + blockLength - 1; // without the separator
        pieces.clear();
        int at = blockStart;
        auto addPiece = [&](int from, int to, HighlightRole role) {
            if (to > from)
                pieces.push_back({from - blockStart, to - from, role});
        };
        // Past colourLimit a line is shown plain: colours cost layout work per colour change.
        const int colourEnd = std::min(blockEnd, blockStart + colourLimit);
        while (span != spans.cend() && span->start < colourEnd) {
            const int from = std::max<int>(int(span->start), blockStart);
            const int to = std::min<int>(int(span->end()), colourEnd);
            addPiece(at, from, HighlightRole::text);
            addPiece(from, to, span->role);
            at = std::max(at, to);
            if (span->end() > colourEnd)
                break; // the span goes on past the coloured part or into the next block
            ++span;
        }
        addPiece(at, blockEnd, HighlightRole::text);
        while (span != spans.cend() && span->end() <= blockEnd)
            ++span;
        QTextLayout* layout = block.layout();
        if (!sameFormats(layout->formats(), pieces)) {
            QList<QTextLayout::FormatRange> ranges;
            ranges.reserve(qsizetype(pieces.size()));
            for (const Piece& piece : pieces)
                ranges.append({piece.start, piece.length, m_formats[static_cast<std::size_t>(piece.role)]});
            layout->setFormats(ranges);
            if (document != m_formatsDocument ||
                !std::all_of(pieces.cbegin(), pieces.cend(), [&](const Piece& p) {
                    return m_formatAdopted[static_cast<std::size_t>(p.role)];
                }))
                adoptDocumentFormats(document, *layout, pieces);
            ++changed;
            if (dirtyFrom < 0)
                dirtyFrom = blockStart;
            dirtyTo = blockStart + blockLength;
        }
        blockStart += blockLength;
    }
    // One notice for all changed blocks: the layout redoes them when they are
    // next shown. This is no edit: undo history and modified flag stay as they are.
    if (dirtyFrom >= 0)
        document->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
    return changed;
}
