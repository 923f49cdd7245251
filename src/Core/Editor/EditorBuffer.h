#pragma once

#include "Core/Editor/EditorTheme.h"
#include "Core/Syntax/HighlightSpan.h"
#include "FoldableRegion.h"
#include "Models/Document.h"
#include "TextMirror.h"

#include <QObject>
#include <QTextDocument>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// The editable text of one Document: its own QTextDocument (so its own undo history)
// and the mirror of the user's exact text. Made on first use and owned by the Document,
// so it goes away with it; the editor view swaps buffers as documents become current.
class EditorBuffer : public QObject {
    Q_OBJECT
public:
    static EditorBuffer* of(const DocumentPtr& document);
    ~EditorBuffer() override;

    DocumentPtr document() const { return m_document.lock(); }
    QTextDocument* textDocument() const { return m_textDocument; }
    TextMirror& mirror() { return *m_mirror; }
    const QString& text() const { return m_mirror->text(); }

    // Whether the buffer holds `content` (or it is on its way); cheap when both share one string.
    bool holds(const QString& content) const;

    // Takes `content` from the document: the first time outside the undo history,
    // later as one undoable replacement, so undo can step back over it.
    // `breaks`, when known, are the line breaks in `content` (see TextMirror::load).
    void takeText(const QString& content, std::optional<LineBreakBridge::BreakCount> breaks = std::nullopt);
    bool isLoaded() const { return m_loaded; }
    // A long text is loaded a part per turn of the event loop after its first lines, so
    // those are shown at once and the window keeps answering; loaded() tells the end.
    bool isLoading() const { return m_mirror->isLoading(); }
    void finishLoading();
    // While loading: the whole text in the positions the document will have once it is all
    // in (see LineBreakBridge::separatedText), made on first use.
    const QString& loadingDocumentText();
    static constexpr qsizetype partedLoadLength = 1024 * 1024;
    static constexpr qsizetype firstPartLength = 16 * 1024;
    // A part costs the window about its length in layout work: small enough to keep each
    // turn short.
    static constexpr qsizetype partLength = 64 * 1024;

    // Gives the text a fresh layout (its colours go with the old one).
    void renewLayout();

    // A whole-text replacement of a long text (a transform, a sort) as one undo step that
    // costs this thread little: the new text's document is made on a worker, laid out in
    // `font`, then takes the place of today's, which is kept as it is for the undo (its
    // own history with it); its lines wrap at `width`. Until it is in, isReplacingAside() holds;
    // textDocumentSwapped() tells when it is in. A newer replacement, or the buffer's end, drops one on its
    // way.
    static constexpr qsizetype replacedAsideLength = 256 * 1024;
    void replaceTextAside(const QString& content, const QFont& font, int width);
    bool isReplacingAside() const { return m_replacingAside; }
    // Undo and redo past the text document's own steps: the document a whole-text
    // replacement took the place of comes back (and the replacement's again). Each returns
    // whether it did; the caller shows the buffer again.
    bool undoReplacement();
    bool redoReplacement();
    bool canUndoReplacement() const;
    bool canRedoReplacement() const;
    // Documents kept for undo and redo of whole-text replacements.
    int keptDocumentCount() const { return int(m_before.size() + m_after.size()); }

    // Where the caret and the view stood when the buffer was last shown.
    int cursorPosition = 0;
    int anchorPosition = 0;
    int firstVisibleRow = 0;

    // What the text was last coloured for as a whole; none: never coloured.
    std::optional<EditorTheme> colouredTheme;
    Language colouredLanguage = Language::plainText;
    // The whole-text colours last applied (document positions) and the length they were for.
    HighlightSpans colouredSpans;
    int colouredLength = 0;
    // Whether colouredSpans are those of today's text (no edit since), so lines that come on
    // screen can take their colours from them.
    bool spansCurrent = false;
    // Edits since the last whole-text colouring, which only coloured the lines they touched:
    // the document range they cover (in today's positions), none when from < 0.
    int editedFrom = -1;
    int editedTo = -1;
    bool needsWholeColouring() const { return editedFrom >= 0; }
    // Colouring passes running for this text on workers (counted by the passes themselves).
    const std::shared_ptr<std::atomic_int> passesRunning = std::make_shared<std::atomic_int>(0);
    // The fold regions last found for the text as it is (none: to be found again), and the
    // language they were found for.
    std::optional<FoldableRegions> foldRegions;
    Language foldRegionsLanguage = Language::plainText;
    // Moves the edited range along with an edit and adds the edit to it.
    void noteEdit(int position, int charsRemoved, int charsAdded);
    void clearEdits() { editedFrom = editedTo = -1; }

signals:
    void partLoaded(); // a part of a long text came in, not the last
    void loaded();
    // textDocument() and mirror() are another pair now (a whole-text replacement came in,
    // or was undone or redone): whoever shows the buffer shows it again.
    void textDocumentSwapped();
    // Just before: whoever shows the buffer keeps where the view stands in the text leaving.
    void textDocumentSwapping();

private:
    EditorBuffer(const DocumentPtr& document);
    void loadPart();

    // A text document with its mirror and where the view stood in it.
    struct Kept {
        QTextDocument* document = nullptr;
        TextMirror* mirror = nullptr;
        int cursorPosition = 0;
        int anchorPosition = 0;
        int firstVisibleRow = 0;
    };
    Kept current() const;
    void install(const Kept& kept);
    void dropRedoable();
    void takeReplacement(QTextDocument* document, TextMirror* mirror);
    void watchCurrentDocument();

    std::weak_ptr<Document> m_document;
    QTextDocument* m_textDocument;
    TextMirror* m_mirror;
    std::vector<Kept> m_before; // undo brings back the last
    std::vector<Kept> m_after;  // redo brings back the last
    bool m_replacingAside = false;
    QString m_asideContent; // the text on its way
    quint64 m_replaceTicket = 0;
    QMetaObject::Connection m_newStepWatch;
    bool m_loaded = false;
    QString m_loadingDocumentText;
};
