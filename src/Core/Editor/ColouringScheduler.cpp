#include "ColouringScheduler.h"

#include "ColourDiff.h"
#include "Core/Syntax/SyntaxColoring.h"
#include "EditorMinimapView.h"
#include "EditorTextView.h"
#include "FoldDetectors.h"
#include "LineBreakBridge.h"
#include "Services/BackgroundWork.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QThreadPool>
#include <future>

namespace {

std::atomic_int mostAtOnce{0};
std::atomic_int stoppedEarly{0};

// Counts the passes running for one text while one runs.
class RunningPass {
public:
    explicit RunningPass(std::shared_ptr<std::atomic_int> running) : m_running(std::move(running)) {
        const int now = ++*m_running;
        int most = mostAtOnce.load();
        while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
        }
    }
    ~RunningPass() { --*m_running; }
    RunningPass(const RunningPass&) = delete;
    RunningPass& operator=(const RunningPass&) = delete;

private:
    std::shared_ptr<std::atomic_int> m_running;
};

} // namespace

int ColouringScheduler::mostPassesAtOnce() {
    return mostAtOnce.load();
}

int ColouringScheduler::passesStoppedEarly() {
    return stoppedEarly.load();
}

ColouringScheduler::ColouringScheduler(EditorTextView* textView, EditorMinimapView* minimapView,
                                       QObject* parent)
    : QObject(parent), m_textView(textView), m_minimapView(minimapView) {
    m_deferredPass.setSingleShot(true);
    m_deferredPass.setInterval(deferredPassDelay);
    connect(&m_deferredPass, &QTimer::timeout, this, &ColouringScheduler::debouncedHighlight);
}

void ColouringScheduler::gutterChanged() {
    if (onGutterChanged)
        onGutterChanged();
}

void ColouringScheduler::show(EditorBuffer* buffer, Language language) {
    m_buffer = buffer;
    m_language = language;
    if (!m_buffer)
        return;
    // Lines edited while the buffer was away may still wait for their colours.
    m_touchedLinesUncoloured = m_buffer->needsWholeColouring();
    ensureColoured();
}

void ColouringScheduler::leave() {
    abandonPendingApply();
    m_deferredPass.stop();
    m_passWanted = false;
    stopRunningPass();
    ++m_passGeneration;
    m_regionsAfterLoad.reset();
    m_prefix = {};
}

void ColouringScheduler::setLanguage(Language language) {
    m_language = language;
    colourWholeText();
}

void ColouringScheduler::edited() {
    ++m_passGeneration;
    // The running pass colours a text that is gone: typing with pauses in a long text would
    // otherwise pile up a pass per pause, each holding a copy of the text.
    stopRunningPass();
    m_deferredPass.start(); // restarts: one pass after the last of a burst of edits
}

void ColouringScheduler::startPassForWaitingEdits() {
    if (m_buffer && m_buffer->needsWholeColouring() && !passRunningForThisText())
        m_deferredPass.start();
}

bool ColouringScheduler::textLoaded() {
    const std::optional<FoldableRegions> regions = std::exchange(m_regionsAfterLoad, std::nullopt);
    if (!m_buffer)
        return false;
    // The whole-text pass started with the load: its colours (or the pass, still running)
    // serve the whole text.
    if (m_buffer->spansCurrent || passRunningForThisText()) {
        if (regions && onFoldRegions)
            onFoldRegions(*regions);
        return false;
    }
    colourWholeText();
    return true;
}

void ColouringScheduler::barsWanted() {
    if (m_buffer && !isDeferredPassPending())
        debouncedHighlight();
}

void ColouringScheduler::colourTouchedLines(int firstBlock, int lastBlock) {
    if (!m_buffer)
        return;
    if (lastBlock - firstBlock >= touchedColouringLimit) {
        // An edit over many lines (Replace All, its undo): colouring them all here would
        // hold the window for the whole text's colouring and give every line a layout. The
        // lines on screen get their colours now, the others from the pass the edit starts.
        const auto [top, bottom] = blocksOnScreen();
        firstBlock = std::max(firstBlock, top - colouredMargin);
        lastBlock = std::min(lastBlock, bottom + colouredMargin);
        m_touchedLinesUncoloured = true;
    }
    m_highlighter.highlightBlocks(m_buffer->textDocument(), m_language, firstBlock, lastBlock);
}

struct ColouringScheduler::PassResult {
    bool stopped = false;
    quint64 generation = 0;
    qsizetype length = 0;
    HighlightSpans spans;
    FoldableRegions regions;
    ColourDiff::Range changed;
    QImage bars; // the minimap's, for a long text
    EditorMinimapView::BarsKey barsKey;
    qsizetype barsLineCount = 0;
    QString whole; // the user's text the pass was made of
};

void ColouringScheduler::startDeferredPassNow() {
    if (m_buffer && m_buffer->isLoading())
        m_buffer->finishLoading(); // which starts the pass
    if (!m_deferredPass.isActive())
        return;
    m_deferredPass.stop();
    debouncedHighlight();
}

void ColouringScheduler::debouncedHighlight() {
    // A text still loading is coloured as a whole at once: its text is whole from the start.
    if (!m_buffer)
        return;
    if (m_passesInFlight > 0) {
        // One pass at a time: the running one (outdated, or it would not be asked again)
        // stops early, and this one starts when it is back.
        stopRunningPass();
        m_passWanted = true;
        return;
    }
    m_passWanted = false;
    // The rules run over a snapshot on a worker thread. The user's text is shared with the
    // worker as it is (no copy): the worker applies the edits made since it was last whole,
    // and hands that whole text back to the mirror. Where its breaks differ from the
    // document's separators (a text still loading, CR LF breaks, pieces of long lines), the
    // worker makes the document's text of it.
    TextMirror& mirror = m_buffer->mirror();
    const bool loading = m_buffer->isLoading();
    const bool pieces = mirror.splitsLongLines();
    const TextSnapshot source = mirror.snapshot();
    const bool separate = loading || !mirror.matchesDocumentLines();
    const QPointer<TextMirror> madeFor(&mirror);
    const Language language = m_language;
    const HighlightSpans before = m_buffer->colouredSpans;
    const qsizetype beforeLength = m_buffer->colouredLength;
    const quint64 generation = m_passGeneration;
    const bool bars = m_showMinimap && m_minimapView->wantsRenderedBars();
    const EditorMinimapView::BarsKey barsKey = m_minimapView->barsKey();
    // The bars count the user's lines: a text still loading gives its own (no pieces in it);
    // the document's text says which of its breaks part the pieces of a long line.
    std::vector<LineBreakKind> barsBreakKinds;
    if (bars && !loading && mirror.pieceBreakCount() > 0)
        barsBreakKinds = mirror.breakKinds();
    const QPointer<ColouringScheduler> self(this);
    ++m_passesInFlight;
    m_startedPassGeneration = generation;
    m_passStop = std::make_shared<std::atomic_bool>(false);
    const std::shared_ptr<std::atomic_bool> stop = m_passStop;
    const std::shared_ptr<std::atomic_int> running = m_buffer->passesRunning;
    QThreadPool::globalInstance()->start([=] {
        auto result = std::make_shared<PassResult>();
        {
            const RunningPass counted(running);
            result->generation = generation;
            // Between the steps, and within the colouring, the pass looks whether it is outdated.
            const auto stopped = [&] { return stop->load(std::memory_order_relaxed); };
            // Made even for a pass that is stopped: the mirror takes it, so the next pass
            // does not apply the same edits again.
            result->whole = source.text();
            const QString text = stopped()  ? QString()
                                 : separate ? LineBreakBridge::separatedText(result->whole, pieces)
                                            : result->whole;
            const QString& barsText = loading ? result->whole : text;
            result->length = text.size();
            // The colouring has workers of its own; the fold regions and the minimap's bars
            // are found side by side after it, the regions on a second thread when the pool
            // has one free.
            if (!stopped())
                result->spans = SyntaxColoring::highlight(text, language, *stop);
            if (!stopped())
                result->changed = ColourDiff::changedRange(before, beforeLength, result->spans, text.size());
            auto findRegions = [&] {
                if (!stopped())
                    result->regions = FoldDetectors::detect(text, language, stop.get());
            };
            std::promise<void> regionsFound;
            const bool beside = bars && !stopped() && QThreadPool::globalInstance()->tryStart([&] {
                findRegions();
                regionsFound.set_value();
            });
            if (!beside)
                findRegions();
            if (bars && !stopped()) {
                result->barsKey = barsKey;
                result->bars = EditorMinimapView::renderBars(barsText, barsKey, &result->barsLineCount,
                                                             barsBreakKinds, stop.get());
            }
            if (beside)
                regionsFound.get_future().wait();
            result->stopped = stopped();
            if (result->stopped) {
                ++stoppedEarly;
                QString whole = std::move(result->whole);
                *result = PassResult(); // what it found goes now, on this thread
                result->stopped = true;
                result->whole = std::move(whole);
            }
        }
        BackgroundWork::toMainThread([self, result, source, madeFor]() mutable {
            if (madeFor && !source.isWhole())
                madeFor->takeWholeText(source, result->whole);
            if (self)
                self->finishDeferredPass(*result);
            // A long text's pass holds tens of megabytes: they go back to the system beside.
            BackgroundWork::releaseBeside(std::move(result));
            BackgroundWork::releaseBeside(std::move(source));
        });
    });
}

void ColouringScheduler::finishDeferredPass(const PassResult& result) {
    --m_passesInFlight;
    if (m_passWanted) {
        // A newer pass waited for this one to end.
        if (m_buffer && !m_deferredPass.isActive())
            debouncedHighlight();
        else
            m_passWanted = false; // the timer (or the next buffer) starts it
        return;
    }
    // A change since the snapshot makes the result stale; that change asked for a new pass.
    if (result.stopped || !m_buffer || result.generation != m_passGeneration)
        return;
    QTextDocument* text = m_buffer->textDocument();
    QList<std::pair<int, int>> blocks;
    auto add = [&](qsizetype from, qsizetype to) {
        if (from < 0 || to < from)
            return;
        const int first = text->findBlock(int(from)).blockNumber();
        const int last = text->findBlock(int(std::max(from, to - 1))).blockNumber();
        blocks.append({std::max(first, 0), last < 0 ? text->blockCount() - 1 : last});
    };
    // Only where the whole-text colours moved, and where edits coloured line by line.
    if (!result.changed.isEmpty())
        add(result.changed.from, result.changed.to);
    if (m_buffer->needsWholeColouring())
        add(m_buffer->editedFrom, m_buffer->editedTo);
    if (m_buffer->isLoading())
        m_regionsAfterLoad = result.regions; // lines beyond the part in so far have no block yet
    else if (onFoldRegions)
        onFoldRegions(result.regions);
    gutterChanged();
    if (!result.bars.isNull())
        m_minimapView->setRenderedBars(result.bars, result.barsKey, result.barsLineCount);
    if (coloursOnScreenOnly()) {
        BackgroundWork::releaseBeside(std::exchange(m_buffer->colouredSpans, result.spans));
        m_buffer->colouredLength = int(result.length);
        m_buffer->spansCurrent = true;
        m_buffer->clearEdits();
        colourVisibleBlocks();
        return;
    }

    // Colours are applied a slice of lines per event-loop turn, the lines on screen first, so
    // a long text is drawn and answers keys while the rest is coloured.
    auto apply = std::make_shared<PendingApply>();
    apply->buffer = m_buffer;
    apply->generation = m_passGeneration;
    apply->spans = result.spans;
    apply->length = result.length;
    const int visible = m_textView->firstVisibleBlock().blockNumber();
    for (const auto& [first, last] : std::as_const(blocks)) {
        if (visible >= first && visible <= last) {
            const int end = std::min(last, visible + applySliceLines);
            apply->blocks.append({visible, end});
            if (visible > first)
                apply->blocks.append({first, visible - 1});
            if (end < last)
                apply->blocks.append({end + 1, last});
        } else {
            apply->blocks.append({first, last});
        }
    }
    m_pendingApply = apply;
    applySlice();
}

void ColouringScheduler::applySlice() {
    const std::shared_ptr<PendingApply> apply = m_pendingApply;
    if (!apply)
        return;
    if (apply->buffer != m_buffer || apply->generation != m_passGeneration) {
        // Overtaken by an edit or another text: what is left is coloured by the next pass.
        abandonPendingApply();
        return;
    }
    QTextDocument* text = m_buffer->textDocument();
    int budget = applySliceLines;
    while (budget > 0 && !apply->blocks.isEmpty()) {
        auto& [first, last] = apply->blocks.first();
        const int end = std::min(last, first + budget - 1);
        m_highlighter.apply(text, apply->spans, first, end);
        budget -= end - first + 1;
        if (end >= last)
            apply->blocks.removeFirst();
        else
            first = end + 1;
    }
    if (!apply->blocks.isEmpty()) {
        QTimer::singleShot(0, this, &ColouringScheduler::applySlice);
        return;
    }
    m_pendingApply.reset();
    BackgroundWork::releaseBeside(std::exchange(m_buffer->colouredSpans, apply->spans));
    m_buffer->colouredLength = int(apply->length);
    m_buffer->clearEdits();
    m_touchedLinesUncoloured = false;
    gutterChanged();
}

bool ColouringScheduler::passRunningForThisText() const {
    return m_passesInFlight > 0 && m_startedPassGeneration == m_passGeneration;
}

bool ColouringScheduler::coloursOnScreenOnly() const {
    return m_buffer &&
           (m_buffer->isLoading() || m_buffer->textDocument()->characterCount() > synchronousColouringLimit);
}

void ColouringScheduler::colourVisibleBlocks(bool recolour) {
    if (!m_buffer || (!coloursOnScreenOnly() && !m_touchedLinesUncoloured))
        return;
    QTextDocument* text = m_buffer->textDocument();
    const auto [first, last] = blocksOnScreen();
    // New colours are no edit: the mirror need not look at them (it may be paused already,
    // in the middle of a load).
    const bool wasPaused = m_buffer->mirror().isPaused();
    m_buffer->mirror().setPaused(true);
    if (m_buffer->spansCurrent) {
        m_highlighter.apply(text, m_buffer->colouredSpans, first - colouredMargin, last + colouredMargin);
    } else if (recolour || hasUncolouredLine(first, last)) {
        // Without whole-text colours of today's text (their pass on its way), lines that
        // come on screen uncoloured get the whole-text colours of the text up to them. (Lines
        // coloured before an edit keep theirs until the pass is back.)
        // The lines below the screen too: a view that grows shows them without a scroll.
        const int lastWanted = std::min(last + colouredMargin, text->blockCount() - 1);
        const QTextBlock lastBlock = text->findBlockByNumber(lastWanted);
        // (The last block's length counts one character past the end of the text.)
        const qsizetype available = std::max(text->characterCount() - 1, 0);
        const qsizetype end = std::min<qsizetype>(lastBlock.position() + lastBlock.length(), available);
        if (m_prefix.generation != m_passGeneration || m_prefix.language != m_language ||
            m_prefix.buffer != m_buffer)
            m_prefix = {m_buffer, m_passGeneration, m_language, 0, false, {}};
        if (end > m_prefix.end && !m_prefix.whole && end <= exactColouringLimit) {
            // Twice as far as the last time, so paging down costs no more than one go. Only
            // the text up to there (and a little beyond, for a construct that runs on past it)
            // is read: a long text is not copied whole for the lines on screen.
            m_prefix.end = std::min<qsizetype>(std::max(end, 2 * m_prefix.end), available);
            m_prefix.whole = m_prefix.end == available && !m_buffer->isLoading();
            const TextMirror& mirror = m_buffer->mirror();
            const qsizetype to = std::min(m_prefix.end + prefixLookahead, available);
            QString prefix;
            if (!m_buffer->isLoading() && mirror.isTextCurrent() && mirror.matchesDocumentLines()) {
                prefix = mirror.text(); // the document's positions already, shared, not copied
            } else {
                prefix = LineBreakBridge::rawText(*text, 0, int(to));
                m_charactersRead += prefix.size();
            }
            // Only as far as the lines wanted and a little beyond: the rules (and the check
            // for ill-formed text before them) would otherwise look at the whole text.
            m_prefix.spans =
                SyntaxColoring::highlightPrefix(QStringView(prefix).left(to), m_language, m_prefix.end);
            ++m_prefixRuns;
        }
        // Beyond the limit the lines wait for the pass, which is on its way.
        if (end <= m_prefix.end || m_prefix.whole)
            m_highlighter.apply(text, m_prefix.spans, first, lastWanted);
    }
    m_buffer->mirror().setPaused(wasPaused);
}

bool ColouringScheduler::hasUncolouredLine(int firstBlock, int lastBlock) const {
    // A coloured line has at least one format range (text no rule matched has one too).
    for (QTextBlock block = m_buffer->textDocument()->findBlockByNumber(std::max(firstBlock, 0));
         block.isValid() && block.blockNumber() <= lastBlock; block = block.next()) {
        if (block.length() > 1 && block.layout()->formats().isEmpty())
            return true;
    }
    return false;
}

std::pair<int, int> ColouringScheduler::blocksOnScreen() const {
    // Blocks, not rows: a wrapped line only makes the range reach further than needed.
    const double rowHeight = QFontMetricsF(m_textView->document()->defaultFont()).lineSpacing();
    const int rows = rowHeight > 0 ? int(m_textView->viewport()->height() / rowHeight) + 2 : 64;
    const int first = m_textView->firstVisibleBlock().blockNumber();
    return {first, first + rows};
}

void ColouringScheduler::abandonPendingApply() {
    const std::shared_ptr<PendingApply> apply = std::move(m_pendingApply);
    m_pendingApply.reset();
    if (apply && apply->buffer) {
        // Some lines have the new colours, some not: the next pass looks at every line.
        apply->buffer->editedFrom = 0;
        apply->buffer->editedTo = std::max(apply->buffer->textDocument()->characterCount() - 1, 0);
    }
}

void ColouringScheduler::colourWholeText() {
    if (!m_buffer)
        return;
    // The colours are whole after this, but a pending pass also had the fold regions of the
    // edits to find: it starts again rather than being dropped.
    const bool passPending = isDeferredPassPending();
    ++m_passGeneration;
    stopRunningPass();
    m_deferredPass.stop();
    QTextDocument* text = m_buffer->textDocument();
    if (coloursOnScreenOnly()) {
        // A long text is shown before it is coloured as a whole: the lines on screen get
        // their colours now, the whole text (and its fold regions) on a worker at once.
        m_buffer->spansCurrent = false;
        m_buffer->colouredSpans.clear();
        m_buffer->colouredLength = 0;
        m_buffer->colouredTheme = m_highlighter.theme();
        m_buffer->colouredLanguage = m_language;
        m_buffer->editedFrom = 0;
        m_buffer->editedTo = text->characterCount() - 1;
        colourVisibleBlocks(true);
        gutterChanged();
        debouncedHighlight();
        return;
    }
    const QString snapshot = documentText();
    m_buffer->colouredSpans = SyntaxColoring::highlight(snapshot, m_language);
    m_buffer->colouredLength = int(snapshot.size());
    m_highlighter.apply(text, m_buffer->colouredSpans, 0, text->blockCount() - 1);
    m_buffer->colouredTheme = m_highlighter.theme();
    m_buffer->colouredLanguage = m_language;
    m_buffer->clearEdits();
    m_touchedLinesUncoloured = false;
    gutterChanged();
    if (passPending)
        m_deferredPass.start();
}

QString ColouringScheduler::documentText() const {
    // Mostly the user's text itself serves (no copy): it has the document's positions and
    // lines. CR LF breaks are two characters for one separator; then the document's own
    // text, with one separator character per break, is read.
    // A text still loading: the whole of it, in the positions it will have once in.
    if (m_buffer->isLoading()) {
        m_charactersRead += m_buffer->text().size();
        return m_buffer->loadingDocumentText();
    }
    const TextMirror& mirror = m_buffer->mirror();
    if (mirror.isTextCurrent() && mirror.matchesDocumentLines())
        return mirror.text();
    QString text = m_buffer->textDocument()->toRawText();
    m_charactersRead += text.size();
    return text;
}

void ColouringScheduler::ensureColoured() {
    if (!m_buffer)
        return;
    if (m_buffer->colouredTheme != m_highlighter.theme() || m_buffer->colouredLanguage != m_language)
        colourWholeText();
}
