#pragma once

#include "CodeFoldingManager.h"
#include "ColouringScheduler.h"
#include "Core/Editor/EditorTheme.h"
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
    const SyntaxHighlighter& syntaxHighlighter() const { return m_colouring.highlighter(); }
    // When and how much of the text is coloured.
    ColouringScheduler& colouring() { return m_colouring; }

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
    // state is cleared; undo can step back over the replacement. A long text that is in
    // already is replaced beside the window (see EditorBuffer::replaceTextAside): until the
    // new text is in, the view shows the old one, read-only, and that it is working.
    void setText(const QString& text);
    // Whether a whole-text replacement is on its way (the view shows the old text).
    bool isReplacingText() const { return m_buffer && m_buffer->isReplacingAside(); }
    // Undo and redo, also past a whole-text replacement made beside the window.
    void undo();
    void redo();
    QString getText() const;

    // Applies a theme; re-colours only when it differs from the one the text shows.
    void setTheme(const EditorTheme& theme);
    const EditorTheme& theme() const { return m_colouring.highlighter().theme(); }

    void toggleFold(int line);
    void foldAll();
    void unfoldAll();

    // Puts a 1-based line of the user's text in the middle of the view.
    void scrollToLine(int line);
    // Puts a block of the document (0-based) in the middle of the view.
    void scrollToBlock(int block);

    // See ColouringScheduler.
    static constexpr int synchronousColouringLimit = ColouringScheduler::synchronousColouringLimit;
    static constexpr int colouredMargin = ColouringScheduler::colouredMargin;
    bool isDeferredPassPending() const { return m_colouring.isDeferredPassPending(); }
    bool coloursOnScreenOnly() const { return m_colouring.coloursOnScreenOnly(); }
    int prefixColourings() const { return m_colouring.prefixColourings(); }
    qint64 charactersReadForColouring() const { return m_colouring.charactersReadForColouring(); }
    void startDeferredPassNow() { m_colouring.startDeferredPassNow(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lays out gutter, text and minimap; the gutter `gutter` wide, or as the text shown needs.
    void relayout(int gutter = -1);
    // The gutter's width for the text shown (wider past 9,999 lines), or for `lines` lines.
    int gutterWidth() const;
    static int gutterWidthOf(const QTextDocument* text);
    static int gutterWidthFor(int lines);
    void applyThemeColours();
    void textEdited(int position, int charsRemoved, int charsAdded);
    // The rest of a text loaded in parts is in: what waited for the whole text runs.
    void bufferLoaded();
    // The user starts to edit a text still loading: the rest goes in at once, so the edit
    // is made, in order with the ones after it, on the whole text.
    void finishLoadingForEdit();
    void keepLongLineLayouts(int firstBlock, int lastBlock);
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
    // Where the caret and the view stand, kept in the buffer for when it is shown again.
    void keepViewState();
    // The buffer's text document was swapped for another: the buffer is shown again.
    void textDocumentSwapped();
    void showWorking(bool working);

    EditorTextView* m_textView;
    SimpleLineNumberView* m_lineNumberView;
    EditorMinimapView* m_minimapView;
    ColouringScheduler m_colouring;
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
    int m_lineCount = 1;
    // The caret's line and column and the scroll position a replacement on its way keeps.
    struct KeptCaret {
        int block = 0;
        int column = 0;
        int scroll = 0;
    };
    std::optional<KeptCaret> m_caretAfterReplacement;
    QWidget* m_working = nullptr; // shown while a replacement lasts
    QTimer m_workingDelay;
    int m_gutterWidth = 0; // as last laid out
};
