/*
 * Adapts the editor area's current editor to the OverlayEditor interface. follow tracks which
 * buffer is current, rewires its edit and document-swap signals to bump m_revision and emit
 * textChanged, and hands the stored match highlights to a newly shown view. snapshot reads the
 * buffer's whole text even mid-load; replace and goToLine finish loading first, and select does so
 * only when its range lies beyond what is loaded.
 */
#include "EditorAreaOverlayEditor.h"

#include "App/AppState.h"
#include "Core/Editor/CodeFoldingManager.h"
#include "Core/Editor/EditorBuffer.h"
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Core/Editor/LineBreakBridge.h"
#include "Views/EditorArea/EditorArea.h"

#include <QTextBlock>

EditorAreaOverlayEditor::EditorAreaOverlayEditor(AppState& state, EditorArea& area, QObject* parent)
    : OverlayEditor(parent), m_area(area) {
    // Connected after the editor area, which has shown the new document by the time these run.
    for (auto signal : {&AppState::currentDocumentChanged, &AppState::documentsChanged,
                        &AppState::currentDocumentIndexChanged})
        connect(&state, signal, this, &EditorAreaOverlayEditor::follow);
    // Run once now so the revision and highlights match the editor shown at construction.
    follow();
}

EditorContainerView* EditorAreaOverlayEditor::container() const {
    KelvoEditorView* editor = m_area.editor();
    // Without a document the container counts as absent, so every method below takes its empty
    // case.
    return editor && editor->document() ? editor->container() : nullptr;
}

EditorBuffer* EditorAreaOverlayEditor::buffer() const {
    EditorContainerView* c = container();
    return c ? c->buffer() : nullptr;
}

EditorBuffer* EditorAreaOverlayEditor::loadedBuffer() const {
    EditorBuffer* b = buffer();
    if (b)
        b->finishLoading();
    return b;
}

EditorContainerView* EditorAreaOverlayEditor::loadedContainer() const {
    loadedBuffer();
    return container();
}

void EditorAreaOverlayEditor::follow() {
    EditorBuffer* now = buffer();
    // The same buffer means nothing to rewire and no revision bump.
    if (now == m_buffer)
        return;
    // Both old connections are dropped first, so a buffer that is no longer current cannot bump
    // the revision.
    disconnect(m_edits);
    disconnect(m_swaps);
    m_buffer = now;
    if (m_buffer) {
        auto watchMirror = [this] {
            // Called again after each document swap, so edits are watched on whatever mirror the
            // buffer reports now.
            disconnect(m_edits);
            m_edits = connect(&m_buffer->mirror(), &TextMirror::edited, this, [this] {
                ++m_revision;
                emit textChanged();
            });
        };
        watchMirror();
        // A whole-text replacement, or its undo, swaps in another document: another text.
        m_swaps = connect(m_buffer, &EditorBuffer::textDocumentSwapped, this, [this, watchMirror] {
            watchMirror();
            ++m_revision;
            emit textChanged();
        });
        // A view that came new with the document paints what the overlays found.
        container()->textView()->setMatchHighlights(m_highlights);
    }
    // Bumped even when the buffer becomes null, so a snapshot taken before the switch no longer
    // matches.
    ++m_revision;
    emit textChanged();
}

bool EditorAreaOverlayEditor::hasDocument() const {
    return buffer() != nullptr;
}

Find::Snapshot EditorAreaOverlayEditor::snapshot() const {
    Find::Snapshot snapshot;
    snapshot.revision = m_revision;
    if (EditorBuffer* b = buffer()) {
        // The text is whole from the start; a search never waits for the editor's load. Its
        // breaks are worked out by the search then, as the load will make them.
        snapshot.text = b->text();
        // While loading, the mirror's break data is incomplete, so the search derives breaks from
        // the text; once loaded, break kinds are copied only if some break is wide or a piece
        // break.
        if (b->isLoading()) {
            snapshot.breaksFromText = true;
            snapshot.splitsLongLines = b->mirror().splitsLongLines();
        } else if (b->mirror().wideBreakCount() > 0 || b->mirror().pieceBreakCount() > 0)
            snapshot.kinds = b->mirror().breakKinds();
        if (b->mirror().pieceBreakCount() > 0)
            snapshot.pieceBreaks = b->mirror().pieceBreakPositions();
    }
    return snapshot;
}

std::pair<int, int> EditorAreaOverlayEditor::selection() const {
    EditorContainerView* c = container();
    if (!c)
        return {0, 0};
    const QTextCursor cursor = c->textView()->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd()};
}

void EditorAreaOverlayEditor::openFoldsAt(int position) {
    EditorContainerView* c = container();
    const QTextBlock block = c->textView()->document()->findBlock(position);
    CodeFoldingManager* folding = c->codeFoldingManager();
    // Nested folds may each hide the block, so the loop unfolds one at a time until it shows or no
    // fold claims it.
    while (block.isValid() && !block.isVisible()) {
        const auto hiding = folding->foldHiding(block.blockNumber() + 1);
        if (!hiding)
            break;
        folding->unfold(*hiding);
    }
}

void EditorAreaOverlayEditor::select(int start, int end) {
    EditorContainerView* c = container();
    if (!c)
        return;
    QTextDocument* document = c->textView()->document();
    // A match in the part of a long text loaded so far is selected at once; one beyond it
    // waits for the rest.
    if (EditorBuffer* b = buffer(); b && b->isLoading() && end > document->characterCount() - 1)
        b->finishLoading();
    // characterCount includes the final paragraph separator, so the last valid cursor position is
    // one less.
    const int last = document->characterCount() - 1;
    start = std::clamp(start, 0, last);
    // end is clamped to at least start, so a reversed range collapses to start.
    end = std::clamp(end, start, last);
    openFoldsAt(start);
    // Both ends are unfolded, since a selection crossing a fold would otherwise start or end in
    // hidden text.
    openFoldsAt(end);
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    c->textView()->setTextCursor(cursor);
    c->scrollToBlock(document->findBlock(start).blockNumber());
}

void EditorAreaOverlayEditor::setHighlights(std::shared_ptr<const MatchHighlights> highlights) {
    m_highlights = std::move(highlights);
    // Stored even without a view, so follow can hand it to the next view that appears.
    if (EditorContainerView* c = container())
        c->textView()->setMatchHighlights(m_highlights);
}

void EditorAreaOverlayEditor::highlightsChanged() {
    if (EditorContainerView* c = container())
        c->textView()->viewport()->update();
}

void EditorAreaOverlayEditor::replace(const std::vector<Replacement>& replacements) {
    EditorContainerView* c = loadedContainer();
    if (!c || replacements.empty())
        return;
    // A replacement's breaks (a group that spans lines, say) are written as the document's.
    const DocumentPtr document = buffer() ? buffer()->document() : nullptr;
    // Without a document, the replacement text gets LF breaks.
    const LineEnding ending = document ? document->lineEnding() : LineEnding::lf;
    QTextCursor cursor(c->textView()->document());
    cursor.beginEditBlock();
    // From the end, so the positions still to come stay where they were.
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
        // Replacements are taken as sorted by start and non-overlapping; the whole loop is one
        // undo step.
        cursor.setPosition(it->start);
        cursor.setPosition(it->end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        LineBreakBridge::insert(cursor, LineEndings::convertBreaks(it->text, ending));
    }
    cursor.endEditBlock();
}

int EditorAreaOverlayEditor::lineCount() const {
    EditorContainerView* c = container();
    EditorBuffer* b = buffer();
    return c && b ? b->mirror().lineCount() : 0;
}

void EditorAreaOverlayEditor::focus() {
    if (EditorContainerView* c = container())
        c->textView()->setFocus(Qt::OtherFocusReason);
}

void EditorAreaOverlayEditor::goToLine(int line) {
    EditorContainerView* c = loadedContainer();
    if (!c)
        return;
    QTextDocument* document = c->textView()->document();
    const TextMirror* mirror = TextMirror::of(document);
    // Lines come from the mirror when the document has one, else from blocks; the mirror maps a
    // line to its first block, as one line may span several blocks.
    const int lines = mirror ? mirror->lineCount() : document->blockCount();
    const int first = std::clamp(line, 1, lines) - 1;
    const QTextBlock block = document->findBlockByNumber(mirror ? mirror->firstBlockOfLine(first) : first);
    openFoldsAt(block.position());
    QTextCursor cursor(document);
    cursor.setPosition(block.position());
    c->textView()->setTextCursor(cursor);
    c->scrollToBlock(block.blockNumber());
    // Focus moves to the text view so the caret at the line's start is ready for typing.
    c->textView()->setFocus(Qt::OtherFocusReason);
}
