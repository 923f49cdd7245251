#include "DocumentLineCount.h"

#include "Core/Editor/EditorBuffer.h"
#include "Core/Editor/LineBreakBridge.h"
#include "Models/TextStatistics.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace {

qsizetype scanned = 0;

bool sameString(const QString& a, const QString& b) {
    return a.constData() == b.constData() && a.size() == b.size();
}

// Whether the editor's blocks can differ from the lines of `text`: it takes U+FDD0 and
// U+FDD1 for block separators too, and a lone CR is a block of its own that an LF arriving
// right after it would join into one CR LF line break. `next` is the character after `text`.
bool mayMiscount(QStringView text, QChar next) {
    qsizetype lineFeeds = 0;
    // Runs with neither kind of character pass at once.
    return !TextStatistics::visitUnitsNearBreaks(text, &lineFeeds, [&](qsizetype i) -> qsizetype {
        const char16_t c = text[i].unicode();
        if (c == 0xFDD0 || c == 0xFDD1)
            return -1;
        if (c == u'\r' && (i + 1 < text.size() ? text[i + 1] : next) != u'\n')
            return -1;
        return i + 1;
    });
}

} // namespace

DocumentLineCount* DocumentLineCount::of(const DocumentPtr& document) {
    if (!document)
        return nullptr;
    if (auto* existing = document->findChild<DocumentLineCount*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new DocumentLineCount(document.get());
}

DocumentLineCount::DocumentLineCount(Document* document) : QObject(document), m_document(document) {
    connect(document, &Document::contentChanged, this, [this] { m_valid = false; });
}

qsizetype DocumentLineCount::charactersScanned() {
    return scanned;
}

void DocumentLineCount::watch(EditorBuffer* buffer) {
    if (buffer == m_buffer)
        return;
    disconnect(m_swapConnection);
    m_buffer = buffer;
    watchMirror();
    if (m_buffer)
        // A whole-text replacement (or its undo) brings another document and mirror.
        m_swapConnection = connect(m_buffer, &EditorBuffer::textDocumentSwapped, this, [this] {
            watchMirror();
            m_valid = false;
        });
}

void DocumentLineCount::watchMirror() {
    disconnect(m_editConnection);
    m_blocksAreLines = false;
    if (m_buffer)
        m_editConnection =
            connect(&m_buffer->mirror(), &TextMirror::edited, this,
                    [this](int position, int, int charsAdded) { edited(position, charsAdded); });
}

void DocumentLineCount::edited(int position, int charsAdded) {
    if (!m_blocksAreLines || charsAdded <= 0 || !m_buffer)
        return;
    // Only what was added can bring such a break in (the text had none). The kinds of the
    // breaks it added are known without reading any text, so neither a keystroke nor a
    // Replace All over the whole text copies it.
    const QTextDocument& document = *m_buffer->textDocument();
    const int end = std::min(position + charsAdded, document.characterCount() - 1);
    const size_t first = size_t(std::max(document.findBlock(position).blockNumber(), 0));
    const size_t last = size_t(std::max(document.findBlock(end).blockNumber(), 0));
    const std::vector<LineBreakKind>& kinds = m_buffer->mirror().breakKinds();
    for (size_t i = first; i < last && i < kinds.size(); ++i) {
        if (kinds[i] == LineBreakKind::cr || kinds[i] == LineBreakKind::frameStart ||
            kinds[i] == LineBreakKind::frameEnd) {
            m_blocksAreLines = false;
            return;
        }
    }
}

qsizetype DocumentLineCount::lines() {
    if (m_valid)
        return m_lines;
    EditorBuffer* buffer = m_document->findChild<EditorBuffer*>(QString(), Qt::FindDirectChildrenOnly);
    watch(buffer);
    if (buffer && m_blocksAreLines && buffer->isLoaded() && m_document->isLiveContentOf(buffer)) {
        // The text is the editor's, whose lines are counted as it is edited: no copy of it.
        m_lines = buffer->mirror().lineCount();
        m_valid = true;
        return m_lines;
    }
    const QString& content = m_document->content();
    const bool editorHoldsText = buffer && buffer->isLoaded() && sameString(buffer->text(), content);
    if (editorHoldsText && !m_blocksAreLines && buffer->mirror().breaksAreLineEnds()) {
        // The editor counted every break of the text as it took it: its lines are the user's.
        m_blocksAreLines = true;
    }
    if (editorHoldsText && m_blocksAreLines) {
        m_lines = buffer->mirror().lineCount();
    } else {
        scanned += content.size();
        m_lines = TextStatistics::lineCount(content);
        if (editorHoldsText)
            m_blocksAreLines = m_lines == buffer->mirror().lineCount() && !mayMiscount(content, QChar());
    }
    m_valid = true;
    return m_lines;
}
