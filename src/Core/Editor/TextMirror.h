#pragma once

#include "LineBreakBridge.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QTextDocument;

// Keeps the user's exact text (with every line's own break) in step with a QTextDocument,
// patching only what each change touched, so a keystroke costs no walk over the whole text.
class TextMirror : public QObject {
    Q_OBJECT
public:
    explicit TextMirror(QTextDocument* document, QObject* parent = nullptr);

    // The text as the user's file holds it.
    const QString& text() const { return m_text; }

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
    const std::vector<LineBreakKind>& breakKinds() const { return m_kinds; }

signals:
    // The text really changed: document positions as QTextDocument reported them.
    void edited(int position, int charsRemoved, int charsAdded);

private:
    void documentChanged(int position, int charsRemoved, int charsAdded);
    void rebuild();
    qsizetype extraBefore(size_t blockNumber) const;

    QPointer<QTextDocument> m_document;
    QString m_text;
    std::vector<LineBreakKind> m_kinds; // kind of the break after block i
    qsizetype m_wideBreaks = 0;
    int m_blockCount = 1;
    bool m_loading = false;
};
