#pragma once

#include "Core/Syntax/SyntaxHighlighter.h"
#include "EditorBuffer.h"
#include "FoldableRegion.h"
#include "Models/Language.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class EditorMinimapView;
class EditorTextView;

// When and how much of the text an editor shows is coloured: the lines an edit touched at
// once, the lines on screen of a long text as they come, and the whole text on a worker after
// a pause in typing (which also finds the fold regions and draws a long text's minimap bars),
// its colours then applied a slice of lines at a time. The editor view tells it which buffer
// it shows and what happened to it; it lays out and paints nothing itself.
class ColouringScheduler : public QObject {
    Q_OBJECT
public:
    ColouringScheduler(EditorTextView* textView, EditorMinimapView* minimapView, QObject* parent = nullptr);

    // The fold regions a whole-text pass found in the text shown.
    std::function<void(const FoldableRegions&)> onFoldRegions;
    // Colours or fold regions changed where the gutter shows them.
    std::function<void()> onGutterChanged;

    const SyntaxHighlighter& highlighter() const { return m_highlighter; }
    SyntaxHighlighter& highlighter() { return m_highlighter; }

    // The buffer shown from now on (nullptr: none), coloured for `language`; the text view
    // shows it already.
    void show(EditorBuffer* buffer, Language language);
    // The buffer shown until now is left: what was under way for it stops.
    void leave();
    // Re-colours the whole text for `language`.
    void setLanguage(Language language);
    Language language() const { return m_language; }
    void setShowMinimap(bool show) { m_showMinimap = show; }

    // The re-colouring and fold detection that follows a pause in typing.
    static constexpr int deferredPassDelay = 150;
    // A text longer than this is coloured as a whole only by the pass (on a worker); when it
    // is shown or replaced, only the lines on screen are coloured at once.
    static constexpr int synchronousColouringLimit = 512 * 1024;
    // The pass colours on a worker thread and applies on this one; it is pending from the
    // edit until its colours are applied.
    bool isDeferredPassPending() const {
        return m_deferredPass.isActive() || m_passesInFlight > 0 || m_passWanted ||
               m_pendingApply != nullptr || (m_buffer && m_buffer->isLoading());
    }
    // One pass runs at a time: a change its text does not know of stops it early (it looks
    // at a stop flag between windows of text), and a pass wanted meanwhile starts once the
    // running one has ended. These count, over the whole program, the most passes that ran
    // at once for one text and the passes stopped early.
    static int mostPassesAtOnce();
    static int passesStoppedEarly();
    // Lines whose colours are applied per event-loop turn after a pass.
    static constexpr int applySliceLines = 4000;
    // A long text takes its colours only for the lines on screen and this many around them,
    // the others when they come on screen: a coloured line keeps a layout of its own (about
    // a kilobyte), which for every line of a long text is hundreds of megabytes.
    static constexpr int colouredMargin = 100;
    bool coloursOnScreenOnly() const;
    // An edit over more lines than this colours at once only those on screen (and the
    // margin around them); the deferred pass colours the rest.
    static constexpr int touchedColouringLimit = 1000;
    // Lines that come on screen before the whole-text colours of today's text are back from
    // their pass take the colours of the text up to them, when that ends within this many
    // characters (work on this thread that grows with it); further on they wait for the pass.
    static constexpr qsizetype exactColouringLimit = 2 * 1024 * 1024;
    // The text a line on screen is coloured from reaches this far past the lines wanted, so a
    // string or comment running on past them is still seen whole.
    static constexpr qsizetype prefixLookahead = 16 * 1024;
    // How often the text up to the lines on screen was coloured for them (each a walk over
    // that text; paging down should not add one per page).
    int prefixColourings() const { return m_prefixRuns; }
    // Characters of text read or made on this thread for colouring and folding (work that
    // grows with what is read: the lines on screen should cost about a screen of it).
    qint64 charactersReadForColouring() const { return m_charactersRead; }
    // Starts a waiting deferred pass at once instead of after the delay.
    void startDeferredPassNow();

    // An edit touched blocks firstBlock..lastBlock: they are coloured now, while the document
    // still reports the change, so the layout lays them out once with their colours.
    void colourTouchedLines(int firstBlock, int lastBlock);
    // An edit was made (and noted in the buffer): a pass follows the last of a burst.
    void edited();
    // The whole text was replaced, or its colours are of another theme or language.
    void colourWholeText();
    // Colours the whole text when what it shows is of another theme or language.
    void ensureColoured();
    // Edits made while the buffer was away may still wait for their pass.
    void startPassForWaitingEdits();
    // The rest of a text loaded in parts is in. Returns whether the fold regions are still to
    // be found (no pass of the whole text is back or on its way).
    bool textLoaded();
    // The minimap wants bars drawn for a long text (by a pass).
    void barsWanted();
    // Colours the lines on screen for the current text; `recolour`: also lines that show
    // colours already (of another theme or language).
    void colourVisibleBlocks(bool recolour = false);
    // Whether a long text's fold regions will come with a pass already running.
    bool regionsComeWithPass() const {
        return passComing() && m_buffer &&
               m_buffer->textDocument()->characterCount() > synchronousColouringLimit;
    }
    // The text colouring and folding read: positions and lines those of the document.
    QString documentText() const;

private:
    void gutterChanged();
    struct PassResult;
    void debouncedHighlight();
    void finishDeferredPass(const PassResult& result);
    // The colours of a finished pass, applied a slice at a time.
    struct PendingApply {
        QPointer<EditorBuffer> buffer;
        quint64 generation = 0;
        HighlightSpans spans;
        qsizetype length = 0;
        QList<std::pair<int, int>> blocks; // block ranges still to colour, in order
    };
    void applySlice();
    void abandonPendingApply();
    // The first and last block that can be on screen.
    std::pair<int, int> blocksOnScreen() const;
    bool hasUncolouredLine(int firstBlock, int lastBlock) const;
    // Whether a pass over today's text is running (its result will apply).
    bool passRunningForThisText() const;
    // Whether a pass is running that has not been stopped, or one waits to start.
    bool passComing() const { return m_passWanted || (m_passesInFlight > 0 && !m_passStop->load()); }
    // The running pass (if any) is outdated: it stops at its next look at the flag.
    void stopRunningPass() { m_passStop->store(true); }

    EditorTextView* m_textView;
    EditorMinimapView* m_minimapView;
    SyntaxHighlighter m_highlighter;
    QPointer<EditorBuffer> m_buffer;
    Language m_language = Language::plainText;
    bool m_showMinimap = true;
    QTimer m_deferredPass;
    int m_passesInFlight = 0; // at most one, maybe stopped and on its way out
    // Set to stop the pass started last; each pass has its own.
    std::shared_ptr<std::atomic_bool> m_passStop = std::make_shared<std::atomic_bool>(false);
    // A pass was asked for while one ran: it starts when that one is back.
    bool m_passWanted = false;
    quint64 m_passGeneration = 0;                  // moves on with every change a running pass cannot know of
    quint64 m_startedPassGeneration = ~quint64(0); // of the pass started last
    std::shared_ptr<PendingApply> m_pendingApply;
    // An edit left lines it touched to the pass: lines that come on screen before it lands
    // are coloured as they come.
    bool m_touchedLinesUncoloured = false;
    // The fold regions of a pass that finished while the text was still loading.
    std::optional<FoldableRegions> m_regionsAfterLoad;
    // The whole-text colours of the text up to `end`, for the text of one generation.
    struct PrefixColours {
        QPointer<EditorBuffer> buffer;
        quint64 generation = 0;
        Language language = Language::plainText;
        qsizetype end = 0;
        bool whole = false; // `end` is the end of the text
        HighlightSpans spans;
    };
    PrefixColours m_prefix;
    int m_prefixRuns = 0;
    mutable qint64 m_charactersRead = 0;
};
