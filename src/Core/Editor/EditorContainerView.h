#pragma once

#include "CodeFoldingManager.h"
#include "Core/Editor/EditorTheme.h"
#include "Core/Syntax/SyntaxHighlighter.h"
#include "EditorBuffer.h"
#include "GutterGeometry.h"
#include "Models/Document.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class EditorMinimapView;
class EditorTextView;
class SimpleLineNumberView;

// Receives what the user does in the editor. Each call names the document the edit or
// caret move happened in, which is the one shown at that moment.
class EditorContainerDelegate {
public:
    virtual ~EditorContainerDelegate() = default;
    // The text of `buffer` (the document's) changed; reading buffer.text() costs a walk over
    // the whole text, so it is best left to whoever needs it. `surelyChanged`: the edit only
    // added or only removed characters.
    virtual void textDidChange(const DocumentPtr& document, EditorBuffer& buffer, bool surelyChanged) = 0;
    virtual void cursorPositionChanged(const DocumentPtr& document, int line, int column) = 0;
};

// The editor of one document at a time: the text view between its gutter and its
// minimap, with one syntax highlighter and one folding manager. Every document keeps its
// own text buffer (and so its own undo history); showing another document swaps buffers.
class EditorContainerView : public QWidget {
    Q_OBJECT
public:
    explicit EditorContainerView(QWidget* parent = nullptr);
    ~EditorContainerView() override;

    EditorTextView* textView() const { return m_textView; }
    SimpleLineNumberView* lineNumberView() const { return m_lineNumberView; }
    EditorMinimapView* minimapView() const { return m_minimapView; }
    CodeFoldingManager* codeFoldingManager() const { return m_folding; }
    const SyntaxHighlighter& syntaxHighlighter() const { return m_highlighter; }

    EditorContainerDelegate* delegate() const { return m_delegate; }
    void setDelegate(EditorContainerDelegate* delegate) { m_delegate = delegate; }

    // Shows `document`'s buffer with its caret and scroll position (nullptr: nothing),
    // coloured and folded for `language`.
    void showDocument(const DocumentPtr& document, Language language = Language::plainText);
    DocumentPtr shownDocument() const { return m_document; }
    EditorBuffer* buffer() const { return m_buffer; }

    Language currentLanguage() const { return m_language; }
    // Every assignment re-colours the whole text and detects the fold regions again.
    void setCurrentLanguage(Language language);

    bool showLineNumbers() const { return m_showLineNumbers; }
    void setShowLineNumbers(bool show);
    bool showMinimap() const { return m_showMinimap; }
    void setShowMinimap(bool show);

    std::optional<GutterGeometry::LineRange> lessonRegion() const { return m_lessonRegion; }
    void setLessonRegion(std::optional<GutterGeometry::LineRange> region);

    // Replaces the whole text (not a user edit: the delegate hears nothing). The fold
    // state is cleared; undo can step back over the replacement.
    void setText(const QString& text);
    QString getText() const;

    // Applies a theme; re-colours only when it differs from the one the text shows.
    void setTheme(const EditorTheme& theme);
    const EditorTheme& theme() const { return m_highlighter.theme(); }

    void toggleFold(int line);
    void foldAll();
    void unfoldAll();

    // Puts a 1-based line of the user's text in the middle of the view.
    void scrollToLine(int line);
    // Puts a block of the document (0-based) in the middle of the view.
    void scrollToBlock(int block);

    // The re-colouring and fold detection that follows a pause in typing.
    static constexpr int deferredPassDelay = 150;
    // A text longer than this is coloured as a whole only by the pass (on a worker); when it
    // is shown or replaced, only the lines on screen are coloured at once.
    static constexpr int synchronousColouringLimit = 512 * 1024;
    // The pass colours on a worker thread and applies on this one; it is pending from the
    // edit until its colours are applied.
    bool isDeferredPassPending() const {
        return m_deferredPass.isActive() || m_passesInFlight > 0 || m_pendingApply != nullptr ||
               (m_buffer && m_buffer->isLoading());
    }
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
    // How often the text up to the lines on screen was coloured for them (each a walk over
    // that text; paging down should not add one per page).
    int prefixColourings() const { return m_prefixRuns; }
    // The text a line on screen is coloured from reaches this far past the lines wanted, so a
    // string or comment running on past them is still seen whole.
    static constexpr qsizetype prefixLookahead = 16 * 1024;
    // Characters of text read or made on this thread for colouring and folding (work that
    // grows with what is read: the lines on screen should cost about a screen of it).
    qint64 charactersReadForColouring() const { return m_charactersRead; }
    // Starts a waiting deferred pass at once instead of after the delay.
    void startDeferredPassNow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lays out gutter, text and minimap; the gutter `gutter` wide, or as the text shown needs.
    void relayout(int gutter = -1);
    // The gutter's width for the text shown (wider past 9,999 lines), or for `lines` lines.
    int gutterWidth() const;
    static int gutterWidthFor(int lines);
    void applyThemeColours();
    void textEdited(int position, int charsRemoved, int charsAdded);
    // The rest of a text loaded in parts is in: what waited for the whole text runs.
    void bufferLoaded();
    // The user starts to edit a text still loading: the rest goes in at once, so the edit
    // is made, in order with the ones after it, on the whole text.
    void finishLoadingForEdit();
    void colourTouchedLines(int firstBlock, int lastBlock);
    static constexpr int longLineLength = 4096;
    void keepLongLineLayouts(int firstBlock, int lastBlock);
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
    void colourWholeText();
    // Colours the lines on screen for the current text; `recolour`: also lines that show
    // colours already (of another theme or language).
    void colourVisibleBlocks(bool recolour = false);
    // The first and last block that can be on screen.
    std::pair<int, int> blocksOnScreen() const;
    bool hasUncolouredLine(int firstBlock, int lastBlock) const;
    // Whether a pass over today's text is running (its result will apply).
    bool passRunningForThisText() const;
    void ensureColoured();
    // The text colouring and folding read: positions and lines those of the document.
    QString documentText() const;
    void detectFoldRegions();
    void selectionMoved();
    // Opens the folds that hide the caret's line.
    void revealCaret();
    // Looks at the caret once the edit being reported has placed it.
    void queueCaretCheck();
    // Moves a caret that a fold just hid to the end of the fold's first line.
    void moveCaretOutOfFolds();
    // New fold regions for the text shown (a fold can grow over the caret's line).
    void takeFoldRegions(const FoldableRegions& regions);
    void scrolled();
    void focusEditorRequested();
    void leaveBuffer();

    EditorTextView* m_textView;
    SimpleLineNumberView* m_lineNumberView;
    EditorMinimapView* m_minimapView;
    SyntaxHighlighter m_highlighter;
    CodeFoldingManager* m_folding;
    EditorContainerDelegate* m_delegate = nullptr;

    DocumentPtr m_document;
    QPointer<EditorBuffer> m_buffer;
    QList<QMetaObject::Connection> m_bufferConnections;
    Language m_language = Language::plainText;
    bool m_showLineNumbers = true;
    bool m_showMinimap = true;
    std::optional<GutterGeometry::LineRange> m_lessonRegion;
    bool m_replacing = false;
    bool m_switching = false;
    bool m_revealQueued = false;
    bool m_foldsRestored = false; // by an undo, its caret not yet looked at
    QList<QPointer<EditorBuffer>> m_shownBuffers;
    QTimer m_deferredPass;
    int m_passesInFlight = 0;                      // a stale pass can still be running beside a newer one
    quint64 m_passGeneration = 0;                  // moves on with every change a running pass cannot know of
    quint64 m_startedPassGeneration = ~quint64(0); // of the pass started last
    int m_lineCount = 1;
    int m_gutterWidth = 0; // as last laid out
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
