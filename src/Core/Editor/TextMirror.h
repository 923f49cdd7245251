#pragma once

#include "LineBreakBridge.h"
#include "Models/TextSnapshot.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

class QTextDocument;

// Keeps the user's exact text (with every line's own break) in step with a QTextDocument.
// An edit updates the kinds of the breaks it touched and notes what it changed in the text
// (a splice: the characters it replaced, and those it wrote); the whole text is made of the
// splices when it is next asked for, on whichever thread asks (see snapshot()). So a
// keystroke costs no walk over the whole text and no copy of it.
class TextMirror : public QObject {
    Q_OBJECT
public:
    explicit TextMirror(QTextDocument* document, QObject* parent = nullptr);

    // The mirror of `document`, if it has one.
    static TextMirror* of(const QTextDocument* document);

    // Whether loaded and replaced texts lay out their very long lines in pieces.
    bool splitsLongLines() const { return m_splitsLongLines; }
    void setSplitsLongLines(bool split) { m_splitsLongLines = split; }

    // The text as the user's file holds it (made of the edits since it was last whole, or
    // read back from the document when an edit could not be followed).
    const QString& text() const;
    // Whether text() is at hand as it is: no edit to apply, nothing to read.
    bool isTextCurrent() const { return m_textCurrent && pendingSplices() == 0; }
    // The text as it is now, to read on any thread: no copy and no reading of the document
    // here (unless an edit could not be followed).
    TextSnapshot snapshot() const;
    // `whole`, the text of `snapshot` made on a worker, becomes the text the edits since
    // that snapshot apply to, if the mirror's text is still of its making.
    void takeWholeText(const TextSnapshot& snapshot, const QString& whole);
    // Edits not applied to the whole text yet.
    size_t pendingSplices() const { return m_splices ? m_splices->size() : 0; }
    // At most this many edits wait to be applied; the next makes the whole text here.
    static constexpr size_t maxPendingSplices = 4096;
    // Characters read back from the document, copied or compared so far (main-thread work
    // that grows with the text; edits should not add to it).
    qint64 charactersCopied() const { return m_charactersCopied; }

    // Loads `text` into the document outside its undo history. Given `firstPart`, only the
    // lines in about that many characters go in now; loadMore() adds the rest a part at a
    // time (undo stays off until the last is in). text() and lineCount() speak of the whole
    // text all along. `breaks`, when known, are the line breaks in `text` (as
    // LineBreakBridge::countBreaks() counts them), which spares counting them again.
    void load(const QString& text, qsizetype firstPart = -1,
              std::optional<LineBreakBridge::BreakCount> breaks = std::nullopt);
    // Whether part of the loaded text is not in the document yet.
    bool isLoading() const { return !m_rest.isNull(); }
    // Adds the lines in about `characters` more characters of the text; true once all is in.
    bool loadMore(qsizetype characters);
    void finishLoading() { loadMore(m_rest.size()); }
    // The most characters one call put into the document while loading (main-thread work in
    // one go: a part, or all the rest when the load was finished at once).
    qsizetype largestPartLoaded() const { return m_largestPart; }
    // Replaces the whole text as one undoable edit.
    void replaceAll(const QString& text);

    // While paused, changes that are no edits (a new layout) pass unseen.
    void setPaused(bool paused) { m_loading = paused; }
    bool isPaused() const { return m_loading; }

    // Position in text() of a document position.
    qsizetype textPosition(int documentPosition) const;

    // Number of separators whose break is CR LF (the only break longer than the separator).
    qsizetype wideBreakCount() const { return m_wideBreaks; }
    // Number of separators whose break is a lone CR.
    qsizetype crBreakCount() const { return m_crBreaks; }
    // Number of separators between the pieces of long lines (no character in the text).
    qsizetype pieceBreakCount() const { return m_pieceBreaks; }
    // Whether text() has the document's positions and lines: no CR LF break (two characters
    // for one separator), no lone CR (which before an LF break would read as one break) and
    // no line laid out in pieces.
    bool matchesDocumentLines() const { return m_wideBreaks == 0 && m_crBreaks == 0 && m_pieceBreaks == 0; }

    // The 0-based line of the user's text that block `block` shows (a part of, for a piece).
    int lineOfBlock(int block) const;
    // The first block of the 0-based line `line` (the last block past the end).
    int firstBlockOfLine(int line) const;
    // Number of lines in the user's text as the document counts them (pieces are one line).
    int lineCount() const;
    // The 0-based column in its line of a document position (pieces before it counted).
    int columnOf(int documentPosition) const;
    // The text positions where the pieces of long lines meet, in order.
    std::vector<qsizetype> pieceBreakPositions() const;
    const std::vector<LineBreakKind>& breakKinds() const { return m_kinds; }
    // Whether every break of the text is one the user's lines end at (no lone CR and no
    // frame character; see LineBreakBridge::BreakCount), so lineCount() is the user's count.
    bool breaksAreLineEnds() const;

signals:
    // The text really changed: document positions as QTextDocument reported them.
    void edited(int position, int charsRemoved, int charsAdded);

private:
    void documentChanged(int position, int charsRemoved, int charsAdded);
    void rebuild();
    // The user's text read back from the document.
    QString documentText() const;
    void countBreaks();
    // Takes `text` as loaded into the document with breaks of `kinds`.
    void adopt(const QString& text, std::vector<LineBreakKind> kinds);
    qsizetype extraBefore(size_t blockNumber) const;
    // The whole text is `text` from now on, no edit pending.
    void setWholeText(QString text) const;
    // Notes an edit of the text (merged into the last one where they touch).
    void addSplice(qsizetype at, qsizetype removed, QString inserted);
    // The length the text must have, by the document and the breaks' kinds.
    qsizetype expectedLength() const;

    QPointer<QTextDocument> m_document;
    // The whole text as it was before the pending splices (when m_textCurrent).
    mutable QString m_text;
    mutable bool m_textCurrent = true;
    mutable std::shared_ptr<std::vector<TextSplice>> m_splices;
    // The splices a snapshot holds (never merged into), from the first.
    mutable size_t m_frozenSplices = 0;
    // Changes whenever m_text is replaced, so a snapshot's whole text is taken only in its place.
    mutable quint64 m_origin = 0;
    mutable qsizetype m_length = 0; // of the text with the splices applied
    mutable qint64 m_charactersCopied = 0;
    std::vector<LineBreakKind> m_kinds; // kind of the break after block i
    qsizetype m_wideBreaks = 0;
    qsizetype m_crBreaks = 0;
    qsizetype m_pieceBreaks = 0;
    int m_blockCount = 1;
    // A text being loaded in parts: all of it, where its part not in the document starts,
    // and the number of line breaks in that part.
    QString m_rest;
    qsizetype m_restFrom = 0;
    qsizetype m_restBreaks = 0;
    qsizetype m_restUnusualBreaks = 0;
    qsizetype m_largestPart = 0;
    bool m_loading = false;
    bool m_splitsLongLines = false;
};
