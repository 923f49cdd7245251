#pragma once

#include "LineBreakBridge.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QTextDocument;

// Keeps the user's exact text (with every line's own break) in step with a QTextDocument.
// An edit only updates the kinds of the breaks it touched; the whole text is read back from
// the document when it is next asked for, so a keystroke costs no walk over the whole text.
class TextMirror : public QObject {
    Q_OBJECT
public:
    explicit TextMirror(QTextDocument* document, QObject* parent = nullptr);

    // The mirror of `document`, if it has one.
    static TextMirror* of(const QTextDocument* document);

    // Whether loaded and replaced texts lay out their very long lines in pieces.
    bool splitsLongLines() const { return m_splitsLongLines; }
    void setSplitsLongLines(bool split) { m_splitsLongLines = split; }

    // The text as the user's file holds it (read back from the document after edits).
    const QString& text() const;
    // Whether text() is at hand without reading the document.
    bool isTextCurrent() const { return m_textCurrent; }
    // Characters read back from the document or compared so far (main-thread work that
    // grows with the text; edits should not add to it).
    qint64 charactersCopied() const { return m_charactersCopied; }

    // Loads `text` into the document outside its undo history. Given `firstPart`, only the
    // lines in about that many characters go in now; loadMore() adds the rest a part at a
    // time (undo stays off until the last is in). text() and lineCount() speak of the whole
    // text all along.
    void load(const QString& text, qsizetype firstPart = -1);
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

    QPointer<QTextDocument> m_document;
    mutable QString m_text;
    mutable bool m_textCurrent = true;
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
    qsizetype m_largestPart = 0;
    bool m_loading = false;
    bool m_splitsLongLines = false;
};
