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

    // The text as the user's file holds it (read back from the document after edits).
    const QString& text() const;
    // Whether text() is at hand without reading the document.
    bool isTextCurrent() const { return m_textCurrent; }
    // Characters read back from the document or compared so far (main-thread work that
    // grows with the text; edits should not add to it).
    qint64 charactersCopied() const { return m_charactersCopied; }

    // Loads `text` into the document outside its undo history.
    void load(const QString& text);
    // Replaces the whole text as one undoable edit.
    void replaceAll(const QString& text);

    // While paused, changes that are no edits (a new layout) pass unseen.
    void setPaused(bool paused) { m_loading = paused; }

    // Position in text() of a document position.
    qsizetype textPosition(int documentPosition) const;

    // Number of separators whose break is CR LF (the only break longer than the separator).
    qsizetype wideBreakCount() const { return m_wideBreaks; }
    // Whether text() has the document's positions and lines: no CR LF break (two characters
    // for one separator) and no lone CR (which before an LF break would read as one break).
    bool matchesDocumentLines() const { return m_wideBreaks == 0 && m_crBreaks == 0; }
    const std::vector<LineBreakKind>& breakKinds() const { return m_kinds; }

signals:
    // The text really changed: document positions as QTextDocument reported them.
    void edited(int position, int charsRemoved, int charsAdded);

private:
    void documentChanged(int position, int charsRemoved, int charsAdded);
    void rebuild();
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
    int m_blockCount = 1;
    bool m_loading = false;
};
