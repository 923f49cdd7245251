#pragma once

#include <QPlainTextDocumentLayout>

// The plain-text layout, told only about the text a change left behind. QTextDocument
// reports a colour change of one line as that line removed and added again; the plain
// layout adds both lengths and so takes the next lines for changed too, and repaints the
// whole view for it. Counting the new text alone keeps a keystroke's repaint to its line.
class EditorDocumentLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit EditorDocumentLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

    // Blocks the layouts of the window's thread were told changed, and blocks they laid out
    // (work that should grow with what the screen shows, not with the text), counted over
    // every layout since the program started.
    static qint64 blocksTouched();
    static qint64 blocksLaidOut();

    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};
