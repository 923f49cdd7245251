/*
 * Keeps folds as pairs of QTextCursors anchored to a region's first and last block, and hides the
 * blocks between them by setting block visibility and line count directly. Every change to the
 * folds takes hiddenSpans before and after and passes both to applyVisibility, which recomputes
 * only those lines. A contentsChange watch reapplies visibility around each edit. It also keeps a
 * snapshot of the folds for each count of available undo steps, so an edit that lowers the count
 * brings that snapshot's folds back. remember records the folds after each change, and forget
 * drops a user-toggled start line from every snapshot.
 */
#include "CodeFoldingManager.h"

#include "FoldDetectors.h"
#include "Services/NotificationHub.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <climits>

CodeFoldingManager::CodeFoldingManager(QTextDocument* document, QObject* parent)
    : QObject(parent), m_document(document) {
    // Records the document's current undo count and folds as the baseline for later edits.
    watch(document);
}

// Passing the current document again keeps its folds and history.
void CodeFoldingManager::setDocument(QTextDocument* document) {
    if (document == m_document)
        return;
    // Runs while m_document is still the old document, so the old text's hidden lines are shown
    // again before the switch.
    clearFoldState();
    m_regions.clear();
    m_document = document;
    watch(document);
}

// last.position() + last.length() - 1 is the position of the last line's separator, and both ends
// count. For example, a fold starting at position 20 whose last block starts at 80 with length 10
// touches any range reaching 20..89.
bool CodeFoldingManager::touches(const Fold& fold, int position, int length) const {
    const QTextBlock last = fold.end.block();
    return position <= last.position() + last.length() - 1 &&
           position + length >= fold.start.block().position();
}

void CodeFoldingManager::remember() {
    m_foldsNow = foldedRegions();
}

// Drops the watch on the previous document. The step snapshots are cleared because their indices
// count that document's undo steps.
void CodeFoldingManager::watch(QTextDocument* document) {
    disconnect(m_editWatch);
    m_foldsAtStep.clear();
    m_undoSteps = document ? document->availableUndoSteps() : 0;
    remember();
    if (document)
        m_editWatch =
            connect(document, &QTextDocument::contentsChange, this, &CodeFoldingManager::documentEdited);
}

void CodeFoldingManager::documentEdited(int position, int, int charsAdded) {
    if (!m_document)
        return;
    // The folds as they stood before each step of the undo history: undoing a step brings
    // back the folds it opened (a line typed inside a fold, a brace removed and put back).
    const int steps = m_document->availableUndoSteps();
    FoldableRegions restore;
    // Each index from the old count up to the new one gets the folds from before the edit. For
    // example, going from 3 to 5 steps fills [3] and [4], so undoing back to either restores them.
    // A lower count restores the snapshot at the new count; an unchanged count restores nothing.
    if (steps > m_undoSteps) {
        // One edit can count as several steps (a paste of many lines); undo takes them as one.
        m_foldsAtStep.resize(steps);
        for (int step = std::max(m_undoSteps, 0); step < steps; ++step)
            m_foldsAtStep[step] = m_foldsNow;
    } else if (steps < m_undoSteps && steps < m_foldsAtStep.size()) {
        restore = m_foldsAtStep[steps];
    }
    m_undoSteps = steps;
    if (!m_folds.isEmpty()) {
        // characterCount() includes the final paragraph separator, so count - 1 is the last valid
        // position. Only the blocks from the edit's start to the end of its inserted text are
        // reapplied, shifted to 1-based lines.
        const int last = std::max(m_document->characterCount() - 1, 0);
        const int first = m_document->findBlock(std::clamp(position, 0, last)).blockNumber() + 1;
        const int end = m_document->findBlock(std::clamp(position + charsAdded, 0, last)).blockNumber() + 1;
        applyVisibility({{first, end}});
    }
    // The text is back as it was then, so are its line numbers.
    bool restored = false; // a fold came back or took its old lines again
    bool kept = false;     // a fold of the undone step's stands
    // Taken before any fold is restored, so lines that an old end hid, and now show, are still
    // reapplied.
    const QList<Span> before = hiddenSpans();
    for (const FoldableRegion& region : std::as_const(restore)) {
        const auto fold = foldFor(region);
        // A snapshot region that now hides no line, or lies beyond the text, is skipped.
        if (!fold)
            continue;
        kept = true;
        auto same = std::find_if(m_folds.begin(), m_folds.end(),
                                 [&region](const Fold& f) { return f.startLine() == region.startLine; });
        // No fold starts there now, so the snapshot's fold comes back whole. A fold with the same
        // start only takes the old end when the undone edit touched its lines.
        if (same == m_folds.end()) {
            m_folds.append(*fold);
            restored = true;
        } else if (same->endLine() != region.endLine && touches(*fold, position, charsAdded)) {
            // The undone edit had moved its last line (a closing line joined onto another) or
            // changed its region; a fold made anew since, on lines the undo leaves, stays.
            same->end = fold->end;
            restored = true;
        }
    }
    if (restored)
        applyVisibility(before + hiddenSpans());
    // foldsRestored fires whenever a snapshot fold still maps to the text, even if m_folds did not
    // change. announce runs only when something changed.
    if (kept)
        emit foldsRestored();
    if (restored)
        announce();
    remember();
}

void CodeFoldingManager::detectFoldableRegions(Language language, QStringView text) {
    if (!m_document)
        return;
    setFoldableRegions(FoldDetectors::detect(text, language));
}

void CodeFoldingManager::setFoldableRegions(FoldableRegions regions) {
    m_regions = std::move(regions);
    if (m_folds.isEmpty())
        return;
    const QList<Span> before = hiddenSpans();
    QList<Fold> kept;
    for (Fold& fold : m_folds) {
        const auto region = regionAt(fold.startLine());
        const bool duplicate = std::any_of(kept.begin(), kept.end(),
                                           [&](const Fold& k) { return k.startLine() == fold.startLine(); });
        // Folds are dropped when no region starts at their line, or when an earlier fold already
        // has that start line, which happens when edits merged two anchors onto one line.
        if (!region || duplicate)
            continue;
        const QTextBlock endBlock = m_document->findBlockByNumber(region->endLine - 1);
        if (!endBlock.isValid())
            continue;
        fold.end = QTextCursor(endBlock);
        fold.type = region->type;
        kept.append(fold);
    }
    // Only dropped folds count as a change; an end that merely moved is reapplied but not
    // announced.
    const bool changed = kept.size() != m_folds.size();
    m_folds = kept;
    applyVisibility(before + hiddenSpans());
    remember();
    if (changed)
        announce();
}

void CodeFoldingManager::toggleFold(int line) {
    const auto region = regionAt(line);
    if (!region)
        return;
    if (isFolded(*region))
        unfold(*region);
    else
        fold(*region);
}

std::optional<CodeFoldingManager::Fold> CodeFoldingManager::foldFor(const FoldableRegion& region) const {
    if (!m_document || region.startLine < 1 || region.endLine - region.startLine < 2)
        return std::nullopt;
    const QTextBlock startBlock = m_document->findBlockByNumber(region.startLine - 1);
    const QTextBlock endBlock = m_document->findBlockByNumber(region.endLine - 1);
    if (!startBlock.isValid() || !endBlock.isValid())
        return std::nullopt;
    return Fold{QTextCursor(startBlock), QTextCursor(endBlock), region.type};
}

void CodeFoldingManager::fold(const FoldableRegion& region) {
    if (isFolded(region))
        return;
    const auto fold = foldFor(region);
    if (!fold)
        return;
    // The user's fold overrides any undo snapshot for this start line.
    forget(region.startLine);
    const QList<Span> before = hiddenSpans();
    m_folds.append(*fold);
    applyVisibility(before + hiddenSpans());
    remember();
    announce();
}

void CodeFoldingManager::forget(int startLine) {
    // The user folded or opened it since: undo does not bring back what was there before.
    for (FoldableRegions& folds : m_foldsAtStep)
        folds.removeIf([startLine](const FoldableRegion& f) { return f.startLine == startLine; });
}

void CodeFoldingManager::unfold(const FoldableRegion& region) {
    forget(region.startLine);
    reveal(region);
}

void CodeFoldingManager::reveal(const FoldableRegion& region) {
    if (!m_document)
        return;
    // Removes only the first fold with this start line. The old spans alone are enough to reapply,
    // because removing a fold can only reveal lines.
    for (qsizetype i = 0; i < m_folds.size(); ++i) {
        if (m_folds[i].startLine() != region.startLine)
            continue;
        const QList<Span> before = hiddenSpans();
        m_folds.removeAt(i);
        applyVisibility(before);
        remember();
        announce();
        return;
    }
}

void CodeFoldingManager::foldAll() {
    if (!m_document)
        return;
    const QList<Span> before = hiddenSpans();
    bool changed = false;
    // Regions already folded are skipped, and visibility is applied once for all the new folds.
    for (const FoldableRegion& region : std::as_const(m_regions)) {
        if (isFolded(region))
            continue;
        if (const auto fold = foldFor(region)) {
            forget(region.startLine);
            m_folds.append(*fold);
            changed = true;
        }
    }
    applyVisibility(before + hiddenSpans());
    remember();
    if (changed)
        announce();
}

void CodeFoldingManager::unfoldAll() {
    if (m_folds.isEmpty())
        return;
    clearFoldState();
    announce();
}

// The undo history is cleared even when nothing is folded; the signal fires only if there were
// folds to drop.
void CodeFoldingManager::clearFoldState() {
    // A new text: the folds of the old one's history are forgotten with them.
    m_foldsAtStep.clear();
    m_foldsNow.clear();
    if (m_folds.isEmpty())
        return;
    m_folds.clear();
    // Every line shows again, whatever became of the lines the folds hid.
    if (m_document)
        applyVisibility({{1, m_document->blockCount()}});
    emit foldStateChanged();
}

std::optional<FoldableRegion> CodeFoldingManager::regionAt(int line) const {
    for (const FoldableRegion& region : m_regions) {
        if (region.startLine == line)
            return region;
    }
    return std::nullopt;
}

bool CodeFoldingManager::isFolded(const FoldableRegion& region) const {
    for (const Fold& fold : m_folds) {
        if (fold.startLine() == region.startLine)
            return true;
    }
    return false;
}

bool CodeFoldingManager::isLineFolded(int line) const {
    for (const Span& span : hiddenSpans()) {
        if (line >= span.first && line <= span.second)
            return true;
    }
    return false;
}

QSet<int> CodeFoldingManager::foldedLines() const {
    QSet<int> lines;
    for (const Span& span : hiddenSpans()) {
        for (int line = span.first; line <= span.second; ++line)
            lines.insert(line);
    }
    return lines;
}

QSet<int> CodeFoldingManager::foldedRegionStartLines() const {
    QSet<int> lines;
    for (const Fold& fold : m_folds)
        lines.insert(fold.startLine());
    return lines;
}

FoldableRegions CodeFoldingManager::foldedRegions() const {
    FoldableRegions regions;
    // The first member takes the fold's index in this list, counting from 0.
    for (const Fold& fold : m_folds)
        regions.append({int(regions.size()), fold.startLine(), fold.endLine(), fold.type});
    return regions;
}

std::optional<FoldableRegion> CodeFoldingManager::foldHiding(int line) const {
    for (const Fold& fold : m_folds) {
        // Only lines strictly between the first and last line are hidden; the first member is left
        // as 0.
        if (line > fold.startLine() && line < fold.endLine())
            return FoldableRegion{0, fold.startLine(), fold.endLine(), fold.type};
    }
    return std::nullopt;
}

QList<CodeFoldingManager::Span> CodeFoldingManager::hiddenSpans() const {
    QList<Span> spans;
    for (const Fold& fold : m_folds) {
        // For example, a fold 4..8 hides 5..7. Anchors can move together when the lines between
        // them are deleted, and such a fold then hides nothing.
        if (fold.endLine() - fold.startLine() >= 2)
            spans.append({fold.startLine() + 1, fold.endLine() - 1});
    }
    return spans;
}

namespace {

// Sorted, disjoint spans covering the same lines.
QList<std::pair<int, int>> merged(QList<std::pair<int, int>> spans) {
    // Sorts by start line, then joins spans that overlap or touch. For example, {1,3},{4,6},{9,9}
    // becomes {1,6},{9,9}.
    std::sort(spans.begin(), spans.end());
    QList<std::pair<int, int>> out;
    for (const auto& span : spans) {
        if (!out.isEmpty() && span.first <= out.last().second + 1)
            out.last().second = std::max(out.last().second, span.second);
        else
            out.append(span);
    }
    return out;
}

} // namespace

void CodeFoldingManager::applyVisibility(const QList<Span>& lines) {
    if (!m_document)
        return;
    // Merged and sorted so that isHidden can binary-search it.
    const QList<Span> hidden = merged(hiddenSpans());
    auto isHidden = [&hidden](int line) {
        auto it = std::upper_bound(hidden.begin(), hidden.end(), Span{line, INT_MAX});
        return it != hidden.begin() && line <= std::prev(it)->second;
    };
    bool changed = false;
    for (const Span& span : merged(lines)) {
        // The loop stops at the end of the document when a span reaches past the last block.
        QTextBlock block = m_document->findBlockByNumber(span.first - 1);
        for (int line = span.first; line <= span.second && block.isValid(); ++line, block = block.next()) {
            const bool visible = !isHidden(line);
            if (block.isVisible() == visible)
                continue;
            block.setVisible(visible);
            // A line count of 0 removes the block's height from the plain-text layout. A visible
            // block gets its layout's line count, and at least 1 when it has not been laid out
            // yet.
            block.setLineCount(visible ? qMax(1, block.layout()->lineCount()) : 0);
            changed = true;
        }
    }
    if (!changed)
        return;
    // The layout is updated only when some block changed, and its size signal is emitted so that
    // views listening to it resize for the new line total.
    if (auto* layout = qobject_cast<QPlainTextDocumentLayout*>(m_document->documentLayout())) {
        layout->requestUpdate();
        emit layout->documentSizeChanged(layout->documentSize());
    }
}

void CodeFoldingManager::announce() {
    emit foldStateChanged();
    // Besides the signal, the change goes to the shared notification hub.
    NotificationHub::shared().post(NotificationName::codeFoldingChanged);
}
